/*
 * Checks command-line parsing by running a table of argument lists through ParseOptions and
 * comparing what comes out as text. An accepted list has its Options flattened into one string by
 * Describe, while a refused one is judged by its exact error line. The rows cover both ways to
 * give a value, range limits, options that need or exclude one another, and a lone path taken as a
 * replay.
 */
#include "app/options.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace snirkel {
namespace {

// Appends a word only for a setting that differs from the default, so an untouched Options gives
// "". The order is fixed here, not by the command line: --replay r --headless --scale 2 reads
// "scale=2 replay=r headless ". Each word ends in a space, which the expected strings must carry
// too.
std::string Describe(const Options& o) {
  std::string text;
  if (o.action == Options::Action::kHelp) text += "help ";
  if (o.action == Options::Action::kVersion) text += "version ";
  // Three states: unset adds nothing, while a set false is told apart as "window ".
  if (o.fullscreen) text += *o.fullscreen ? "fullscreen " : "window ";
  if (o.scale) text += "scale=" + std::to_string(*o.scale) + " ";
  if (!o.sound) text += "nosound ";
  if (!o.stateDir.empty()) text += "state=" + o.stateDir + " ";
  if (!o.replay.empty()) text += "replay=" + o.replay + " ";
  if (o.headless) text += "headless ";
  if (!o.picture.empty()) text += "picture=" + o.picture + " ";
  if (!o.animation.empty()) text += "animation=" + o.animation + " ";
  if (!o.replayLink.empty()) text += "link=" + o.replayLink + " ";
  return text;
}

// Rows also pin how words are split: "--state-dir=a=b" is cut at the first equals sign only, and
// --replay takes the next word as its value even when that is "--headless".
TEST(OptionsTest, ReadsTheCommandLine) {
  // Named here because the rows hold views: the string must outlive the table.
  const std::string link = "#replay=" + std::string(2000, 'A');
  const std::string longOption = "--" + std::string(2000, 'x');
  const struct {
    std::vector<std::string_view> args;
    // What the options say, or the error line when they are refused.
    std::string_view parsed;
    // Empty means the row must be accepted, even where parsed is empty too, as for no arguments at
    // all.
    std::string_view error;
  } kCases[] = {
      {{}, "", ""},
      {{"--help"}, "help ", ""},
      {{"--version"}, "version ", ""},
      {{"--fullscreen"}, "fullscreen ", ""},
      {{"--fullscreen", "--window"}, "window ", ""},
      {{"--scale", "3"}, "scale=3 ", ""},
      {{"--scale=16"}, "scale=16 ", ""},
      {{"--nosound", "--state-dir", "/tmp/s"}, "nosound state=/tmp/s ", ""},
      {{"--state-dir=a=b"}, "state=a=b ", ""},
      {{"--replay", "r.txt", "--headless", "--picture", "o.png"},
       "replay=r.txt headless picture=o.png ",
       ""},
      {{"--replay", "--headless"}, "replay=--headless ", ""},
      // --help wins over what would be refused, so it always answers.
      {{"--headless", "--help"}, "help headless ", ""},
      {{"--frobnicate"}, "", "unknown option '--frobnicate'"},
      {{"-h"}, "", "unknown option '-h'"},
      // A lone path is a replay to watch, as a file manager hands one over; beside
      // options, a word is none.
      {{"run.replay"}, "replay=run.replay ", ""},
      {{"C:\\Users\\a b\\run.replay"}, "replay=C:\\Users\\a b\\run.replay ", ""},
      {{"game.txt", "--nosound"},
       "",
       "'game.txt' is no option: give a replay beside options as --replay FILE"},
      {{"--nosound", "game.txt"},
       "",
       "'game.txt' is no option: give a replay beside options as --replay FILE"},
      // A link pasted whole is cut in the message, never echoed.
      {{link, "--headless"},
       "",
       "'#replay=AAAAAAAAAAAAAAAAAAAAAAAAAAAAA...' is no option: give a replay beside options "
       "as --replay FILE"},
      {{longOption}, "", "unknown option '--xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...'"},
      {{""}, "", "unknown option ''"},
      {{"--help=yes"}, "", "option '--help' takes no value"},
      {{"--scale"}, "", "option '--scale' needs a value"},
      {{"--scale="}, "", "option '--scale' needs a value"},
      {{"--state-dir", ""}, "", "option '--state-dir' needs a value"},
      {{"--scale", "0"}, "", "--scale needs a whole number from 1 to 16, not '0'"},
      {{"--scale", "17"}, "", "--scale needs a whole number from 1 to 16, not '17'"},
      {{"--scale", "2x"}, "", "--scale needs a whole number from 1 to 16, not '2x'"},
      {{"--scale", "-1"}, "", "--scale needs a whole number from 1 to 16, not '-1'"},
      {{"--scale", "99999999999999999999"},
       "",
       "--scale needs a whole number from 1 to 16, not '99999999999999999999'"},
      {{"--headless"}, "", "--headless plays a replay: give --replay FILE"},
      {{"--replay", "r", "--picture", "p"}, "", "--picture saves the last screen of --headless"},
      {{"--replay", "r", "--headless", "--animation=a.gif", "--scale", "2"},
       "scale=2 replay=r headless animation=a.gif ",
       ""},
      {{"--replay", "r", "--animation", "a.gif"}, "", "--animation saves the game of --headless"},
      {{"--animation"}, "", "option '--animation' needs a value"},
      {{"--replay-link", "r.replay"}, "link=r.replay ", ""},
      {{"--replay-link", "r", "--replay", "r"},
       "",
       "--replay-link prints a link and plays nothing: leave out --replay"},
  };
  for (const auto& c : kCases) {
    // Fresh for each row, so no setting carries over from the one before.
    Options options;
    std::string error;
    const bool ok = ParseOptions(c.args, options, error);
    std::string line;
    for (std::string_view arg : c.args) line += std::string(arg) + " ";
    EXPECT_EQ(ok, c.error.empty()) << line << error;
    // Branches on the actual outcome, so a row that goes the wrong way also shows the unexpected
    // options or error text.
    if (ok) {
      EXPECT_EQ(Describe(options), c.parsed) << line;
    } else {
      // After a refusal only the message is compared; what options then holds is left open.
      EXPECT_EQ(error, c.error) << line;
    }
  }
}

}  // namespace
}  // namespace snirkel
