#include "console/replay_format.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "console/replay_recorder.h"

namespace snirkel {
namespace {

using namespace std::string_view_literals;

// What a replay says, in the file's own words, for comparing.
std::string Describe(const Replay& replay) {
  std::string text;
  for (const ReplayKey& key : replay.keys) text += ReplayKeyLine(key.pass, key.key);
  for (const ReplayClock& clock : replay.clocks) {
    text += ReplayClockLine(clock.pass, clock.read, clock.tick);
  }
  if (replay.exitCode) text += "exit " + std::to_string(*replay.exitCode) + "\n";
  return text + "to " + std::to_string(replay.endPass) + "\n";
}

TEST(ReplayFormatTest, TheRecorderWritesWhatTheReaderReads) {
  ReplayText sink;
  ReplayRecorder recorder(sink);
  recorder.Clock(0, 43200.0);   // tick 786520
  recorder.Clock(0, 43200.01);  // the same tick: not written
  recorder.Key(5, KeyText::Ordinary(13));
  recorder.Key(5, KeyText{});
  recorder.Key(9, KeyText::Extended(77));
  recorder.Clock(9, 43200.06);  // the next tick, at read 2
  recorder.End(12, 130);
  recorder.Key(13, KeyText::Ordinary(13));  // after the end: nothing
  EXPECT_EQ(sink.text,
            "snirkel replay 1\n"
            "clock 0 0 786520\n"
            "key 5 13\n"
            "key 9 0 77\n"
            "clock 9 2 786521\n"
            "end 12 130\n");
  ReplayError error;
  const std::optional<Replay> replay = ParseReplay(sink.text, error);
  ASSERT_TRUE(replay) << error.line << ": " << error.message;
  EXPECT_EQ(Describe(*replay),
            "key 5 13\nkey 9 0 77\nclock 0 0 786520\nclock 9 2 786521\nexit 130\nto 12\n");
}

TEST(ReplayFormatTest, RefusesWhatIsNotAReplayNamingTheLine) {
  const struct {
    std::string_view text;
    std::size_t line;
    std::string_view message;
  } kCases[] = {
      {"", 1, "empty: the recording was cut off before its first line"},
      {"snirkel re", 1, "empty: the recording was cut off before its first line"},
      {"\x89PNG\r\n\x1a\n\0\0"sv, 1, "not a Snirkel replay"},
      {"\x7f"
       "ELF\x02\x01\x01"sv,
       1, "not a Snirkel replay"},
      {"key 1 13\n", 1, "not a Snirkel replay"},
      {"snirkel replay x\n", 1, "not a Snirkel replay"},
      {"snirkel replay 0\n", 1, "not a Snirkel replay"},
      {"snirkel replay 01\n", 1, "not a Snirkel replay"},
      {"snirkel replay 2\nwhatever 2 may hold\n", 1,
       "made by a newer Snirkel (replay format 2; this one reads format 1)"},
      {"snirkel replay 99999999999999999999999\n", 1, "not a Snirkel replay"},
      {"snirkel replay 1\nkey 5 13\nkye 6 13\n", 3, "not a line of a replay: \"kye 6 13\""},
      {"snirkel replay 1\n\n", 2, "not a line of a replay: \"\""},
      {"snirkel replay 1\nkey  5 13\n", 2, "not a line of a replay: \"key  5 13\""},
      {"snirkel replay 1\nkey 5 13 \n", 2, "not a line of a replay: \"key 5 13 \""},
      {"snirkel replay 1\nkey 5\n", 2, "not a line of a replay: \"key 5\""},
      {"snirkel replay 1\nkey 5 1\x00 3\n"sv, 2,
       "not a line of a replay (bytes that are not text)"},
      {"snirkel replay 1\nkey 5 \xc3\xa9\n", 2, "not a line of a replay (bytes that are not text)"},
      {"snirkel replay 1\nkey 9 13\nkey 8 13\n", 3, "pass 8 comes after pass 9"},
      {"snirkel replay 1\nclock 9 0 1\nkey 8 13\n", 3, "pass 8 comes after pass 9"},
      {"snirkel replay 1\nkey 99999999999999999999 13\n", 2,
       "the pass must be a whole number up to 10000000000000, not \"99999999999999999999\""},
      {"snirkel replay 1\nkey 10000000000001 13\n", 2,
       "the pass must be a whole number up to 10000000000000, not \"10000000000001\""},
      {"snirkel replay 1\nkey -1 13\n", 2,
       "the pass must be a whole number up to 10000000000000, not \"-1\""},
      {"snirkel replay 1\nkey +1 13\n", 2,
       "the pass must be a whole number up to 10000000000000, not \"+1\""},
      {"snirkel replay 1\nkey 1 256\n", 2,
       "a key is one byte from 1 to 255, or 0 and a scan code up to 255"},
      {"snirkel replay 1\nkey 1 0\n", 2,
       "a key is one byte from 1 to 255, or 0 and a scan code up to 255"},
      {"snirkel replay 1\nkey 1 1 77\n", 2,
       "a key is one byte from 1 to 255, or 0 and a scan code up to 255"},
      {"snirkel replay 1\nclock 1 0 1000000000001\n", 2,
       "a clock tick is a whole number up to 1000000000000"},
      {"snirkel replay 1\nclock 1 3 5\nclock 1 3 6\n", 3, "the clock's reads must count up"},
      {"snirkel replay 1\nend 1 256\n", 2, "an exit code is a whole number up to 255"},
      {"snirkel replay 1\nend 1 0\nkey 2 13\n", 3, "comes after the end"},
      {"snirkel replay 1\nfull\nkey 2 13\n", 3, "comes after \"full\""},
  };
  for (const auto& c : kCases) {
    ReplayError error;
    EXPECT_FALSE(ParseReplay(c.text, error)) << c.text;
    EXPECT_EQ(error.line, c.line) << c.text;
    EXPECT_EQ(error.message, c.message) << c.text;
  }
}

TEST(ReplayFormatTest, ReadsWhatAReplayMayHold) {
  const struct {
    std::string_view text;
    std::string_view described;
  } kCases[] = {
      {"snirkel replay 1\n", "to 0\n"},
      {"snirkel replay 1\r\nkey 3 13\r\n", "key 3 13\nto 3\n"},
      {"snirkel replay 1\n# typed by hand\nkey 3 13\n", "key 3 13\nto 3\n"},
      // Cut off: the whole lines only, up to the last of them.
      {"snirkel replay 1\nkey 3 13\nkey 7 0 7", "key 3 13\nto 3\n"},
      {"snirkel replay 1\nkey 3 13\nkey 7 \xff\xfe", "key 3 13\nto 3\n"},
      {"snirkel replay 1\nkey 3 13\nfull\n", "key 3 13\nto 3\n"},
      {"snirkel replay 1\nkey 3 255\nkey 3 0 0\nend 10000000000000 255\n",
       "key 3 255\nkey 3 0 0\nexit 255\nto 10000000000000\n"},
  };
  for (const auto& c : kCases) {
    ReplayError error;
    const std::optional<Replay> replay = ParseReplay(c.text, error);
    ASSERT_TRUE(replay) << c.text << "\n" << error.line << ": " << error.message;
    EXPECT_EQ(Describe(*replay), c.described) << c.text;
  }
}

TEST(ReplayFormatTest, TheRecordStopsAtItsBoundAndSaysSo) {
  ReplayText sink;
  ReplayRecorder recorder(sink);
  std::uint64_t pass = 0;
  while (sink.text.size() + 100 < kMaxReplayBytes)
    recorder.Key(pass += 1000, KeyText::Ordinary(13));
  for (int i = 0; i < 100; ++i) recorder.Key(pass += 1000, KeyText::Ordinary(13));
  recorder.End(pass, 0);
  EXPECT_LE(sink.text.size(), kMaxReplayBytes);
  EXPECT_TRUE(sink.text.ends_with("\nfull\n"));
  ReplayError error;
  const std::optional<Replay> replay = ParseReplay(sink.text, error);
  ASSERT_TRUE(replay) << error.line << ": " << error.message;
  EXPECT_FALSE(replay->exitCode);
}

}  // namespace
}  // namespace snirkel
