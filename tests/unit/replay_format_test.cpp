/*
 * Checks the replay text format from both sides: what ReplayRecorder writes, and what ParseReplay
 * takes or refuses, with the exact line and message. The recorder is given absolute passes and
 * clock readings and writes gaps and differences; the reader adds them up again, and Describe
 * prints the sums so that a whole Replay compares as one string. Recorded text is gathered in a
 * ReplayText and parsed from there, which ties the two sides together. The tables hold texts
 * written by hand, many of them damaged, cut off or at the edge of a bound.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "replay/format.h"
#include "replay/recorder.h"

namespace snirkel {
namespace {

using namespace std::string_view_literals;

// What a replay says, in absolute passes, for comparing.
std::string Describe(const Replay& replay) {
  std::string text;
  for (const ReplayKey& key : replay.keys) {
    text += "key@" + std::to_string(key.pass) + " " + std::to_string(key.key.bytes[0]);
    // An extended key is two bytes, 0 and a scan code, and prints both: scan code 77 at pass 9
    // gives "key@9 0 77".
    if (key.key.length == 2) text += " " + std::to_string(key.key.bytes[1]);
    text += "\n";
  }
  // The kinds are printed one after another, not in the order of the file, so expected texts list
  // keys first, then clock readings, then failures.
  for (const ReplayClock& clock : replay.clocks) {
    text += "read " + std::to_string(clock.read) + "@" + std::to_string(clock.pass) + " tick " +
            std::to_string(clock.tick) + "\n";
  }
  // Printed as the enumerations' numbers, so a value put in ahead of others there changes the
  // expected texts here.
  for (const ReplayFailure& failure : replay.failures) {
    text += "fail@" + std::to_string(failure.pass) + " call " +
            std::to_string(static_cast<int>(failure.call)) + " op " +
            std::to_string(static_cast<int>(failure.fault.op)) + " failure " +
            std::to_string(static_cast<int>(failure.fault.failure)) + "\n";
  }
  // A record that was cut short or ran full has no exit code; leaving the line out tells that
  // apart from an exit code of 0.
  if (replay.exitCode) text += "exit " + std::to_string(*replay.exitCode) + "\n";
  return text + "to " + std::to_string(replay.endPass) + "\n";
}

TEST(ReplayFormatTest, TheRecorderWritesWhatTheReaderReads) {
  ReplayText sink;
  ReplayRecorder recorder(sink);
  // Ticks run at 1573040 a day, about 18.2065 a second, and are cut down to whole numbers:
  // 43200.06 gives 786521.09, so 786521, and 60 seconds give 1092.39, so 1092.
  recorder.Clock(0, 43200.0);   // tick 786520
  recorder.Clock(0, 43200.01);  // the same tick: not written
  recorder.Key(5, KeyText::Ordinary(13));
  // An empty KeyText leaves no line behind.
  recorder.Key(5, KeyText{});
  recorder.Key(9, KeyText::Extended(77));
  recorder.Clock(9, 43200.06);  // the next tick, at read 2: one read skipped
  // Scan codes 72, 80, 75 and the 77 above have signs of their own, ^, v, < and >; 71 has none and
  // is written out as a key line with its 0 and scan code.
  recorder.Key(9, KeyText::Extended(72));
  recorder.Key(9, KeyText::Extended(80));
  recorder.Key(9, KeyText::Extended(75));
  recorder.Key(9, KeyText::Extended(71));
  recorder.Clock(40, 43200.12);  // read 3, the tick after next
  recorder.Clock(41, 60.0);      // past midnight the reading wraps: tick 1092
  recorder.FileFailed(50, FileCall::CheckpointWrite,
                      {FileOp::OpenWrite, FileFailure::NoSuchFolder});
  recorder.FileFailed(50, FileCall::CheckpointRead, {FileOp::Read, FileFailure::DeviceError});
  recorder.End(52, 130);
  recorder.Key(53, KeyText::Ordinary(13));  // after the end: nothing
  // A gap counts from the last line written, of whatever kind: the 77 at pass 9 comes 4 after the
  // key at 5, and the clock at 40 comes 31 after pass 9. A clock line holds the gap, the change in
  // tick and, when there are some, the reads skipped. So "c 0 1 1" is read 2, one tick on, and "c
  // 1 -785430" is 1092 less 786522.
  EXPECT_EQ(sink.text,
            "snirkel replay 3\n"
            "c 0 786520\n"
            "key 5 13\n"
            "> 4\n"
            "c 0 1 1\n"
            "^ 0\n"
            "v 0\n"
            "< 0\n"
            "key 0 0 71\n"
            "c 31 1\n"
            "c 1 -785430\n"
            "fail 9 checkpoint-write open-write no-such-folder\n"
            "fail 0 checkpoint-read read device-error\n"
            "end 2 130\n");
  ReplayError error;
  const std::optional<Replay> replay = ParseReplay(sink.text, error);
  ASSERT_TRUE(replay) << error.line << ": " << error.message;
  EXPECT_EQ(Describe(*replay),
            "key@5 13\nkey@9 0 77\nkey@9 0 72\nkey@9 0 80\nkey@9 0 75\nkey@9 0 71\n"
            "read 0@0 tick 786520\nread 2@9 tick 786521\nread 3@40 tick 786522\n"
            "read 4@41 tick 1092\n"
            // The calls and failures by their enumerations' numbers, as file_failure.h and
            // input_watch.h list them.
            "fail@50 call 0 op 0 failure 1\nfail@50 call 1 op 4 failure 9\nexit 130\nto 52\n");
}

TEST(ReplayFormatTest, RefusesWhatIsNotAReplayNamingTheLine) {
  const struct {
    // Two of the texts hold a NUL byte; the sv suffix takes the length from the literal, where a
    // plain one would end at the first NUL.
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
      {"snirkel replay 02\n", 1, "not a Snirkel replay"},
      {"snirkel replay 4\nwhatever 4 may hold\n", 1,
       "made by a newer Snirkel (replay format 4; this one reads formats 2 to 3)"},
      {"snirkel replay 1\nkey 5 13\n", 1,
       "made by an older Snirkel (replay format 1; this one reads formats 2 to 3)"},
      {"snirkel replay 99999999999999999999999\n", 1, "not a Snirkel replay"},
      {"snirkel replay 2\nkey 5 13\nkye 6 13\n", 3, "not a line of a replay: \"kye 6 13\""},
      {"snirkel replay 2\n\n", 2, "not a line of a replay: \"\""},
      {"snirkel replay 2\nkey  5 13\n", 2, "not a line of a replay: \"key  5 13\""},
      {"snirkel replay 2\nkey 5 13 \n", 2, "not a line of a replay: \"key 5 13 \""},
      {"snirkel replay 2\nkey 5\n", 2, "not a line of a replay: \"key 5\""},
      {"snirkel replay 2\n> 5 13\n", 2, "not a line of a replay: \"> 5 13\""},
      {"snirkel replay 2\n>5\n", 2, "not a line of a replay: \">5\""},
      {"snirkel replay 2\nV 5\n", 2, "not a line of a replay: \"V 5\""},
      {"snirkel replay 2\nclock 5 0 1\n", 2, "not a line of a replay: \"clock 5 0 1\""},
      {"snirkel replay 2\nc 5\n", 2, "not a line of a replay: \"c 5\""},
      {"snirkel replay 2\nkey 5 1\x00 3\n"sv, 2,
       "not a line of a replay (bytes that are not text)"},
      {"snirkel replay 2\nkey 5 \xc3\xa9\n", 2, "not a line of a replay (bytes that are not text)"},
      // Keys out of order cannot be written but as a gap back.
      {"snirkel replay 2\nkey 9 13\nkey -1 13\n", 3, "passes only go forward, not by \"-1\""},
      {"snirkel replay 2\n^ 9\nv -0\n", 3, "passes only go forward, not by \"-0\""},
      {"snirkel replay 2\nkey 99999999999999999999 13\n", 2,
       "the gap must be a whole number of passes up to 10000000000000, not "
       "\"99999999999999999999\""},
      {"snirkel replay 2\n< 10000000000001\n", 2,
       "the gap must be a whole number of passes up to 10000000000000, not \"10000000000001\""},
      {"snirkel replay 2\n< 10000000000000\n> 1\n", 3,
       "passes past 10000000000000 are not believed"},
      {"snirkel replay 2\nkey +1 13\n", 2,
       "the gap must be a whole number of passes up to 10000000000000, not \"+1\""},
      {"snirkel replay 2\nkey 01 13\n", 2,
       "the gap must be a whole number of passes up to 10000000000000, not \"01\""},
      {"snirkel replay 2\nkey 1 256\n", 2,
       "a key is one byte from 1 to 255, or 0 and a scan code up to 255"},
      {"snirkel replay 2\nkey 1 0\n", 2,
       "a key is one byte from 1 to 255, or 0 and a scan code up to 255"},
      {"snirkel replay 2\nkey 1 1 77\n", 2,
       "a key is one byte from 1 to 255, or 0 and a scan code up to 255"},
      {"snirkel replay 2\nc 1 1000000000001\n", 2,
       "the clock's tick must stay a whole number from 0 to 1000000000000"},
      {"snirkel replay 2\nc 1 1000000000000\nc 1 1\n", 3,
       "the clock's tick must stay a whole number from 0 to 1000000000000"},
      {"snirkel replay 2\nc 1 5\nc 1 -6\n", 3,
       "the clock's tick must stay a whole number from 0 to 1000000000000"},
      {"snirkel replay 2\nc 1 -0\n", 2,
       "the clock's tick must stay a whole number from 0 to 1000000000000"},
      {"snirkel replay 2\nc 1 +5\n", 2,
       "the clock's tick must stay a whole number from 0 to 1000000000000"},
      {"snirkel replay 2\nc 1 5 -1\n", 2,
       "the reads skipped must be a whole number up to 10000000000000"},
      {"snirkel replay 2\nc 1 5 10000000000000\nc 1 5\n", 3,
       "reads past 10000000000000 are not believed"},
      {"snirkel replay 2\nend 1 256\n", 2, "an exit code is a whole number up to 255"},
      {"snirkel replay 2\nend 1 0\nkey 2 13\n", 3, "comes after the end"},
      {"snirkel replay 2\nfull\nkey 2 13\n", 3, "comes after \"full\""},
      // Format 2 had no failed calls.
      {"snirkel replay 2\nfail 1 checkpoint-read read other\n", 2,
       "not a line of a replay: \"fail 1 checkpoint-read read other\""},
      {"snirkel replay 3\nfail 1 checkpoint-read open-read\n", 2,
       "not a line of a replay: \"fail 1 checkpoint-read open-read\""},
      {"snirkel replay 3\nfail 1 stack-dat open-read no-such-file\n", 2,
       "a failed call is a file call, a host call and a failure the game knows"},
      {"snirkel replay 3\nfail 1 checkpoint-read seek no-such-file\n", 2,
       "a failed call is a file call, a host call and a failure the game knows"},
      {"snirkel replay 3\nfail 1 checkpoint-read read Disk-full\n", 2,
       "a failed call is a file call, a host call and a failure the game knows"},
      {"snirkel replay 3\nfail -1 checkpoint-read read no-room\n", 2,
       "passes only go forward, not by \"-1\""},
  };
  for (const auto& c : kCases) {
    // Made anew for each case, so a line or message from the case before cannot pass for this
    // one's.
    ReplayError error;
    EXPECT_FALSE(ParseReplay(c.text, error)) << c.text;
    EXPECT_EQ(error.line, c.line) << c.text;
    EXPECT_EQ(error.message, c.message) << c.text;
  }
}

// Sums are carried from line to line. After a key at pass 3, "c 4 1000000000000 2" falls at pass 7
// and, with two reads skipped, is read 2; the next line is read 3 and takes the tick back to 0. An
// end 9999999999997 passes after pass 3 lands exactly on the highest pass allowed and is still
// read.
TEST(ReplayFormatTest, ReadsWhatAReplayMayHold) {
  const struct {
    // A last line without its line end is dropped even if it would read well, since "key 7 0 7"
    // may be the start of "key 7 0 77"; stray bytes in it do not refuse the replay either.
    std::string_view text;
    std::string_view described;
  } kCases[] = {
      {"snirkel replay 2\n", "to 0\n"},
      {"snirkel replay 2\r\nkey 3 13\r\n", "key@3 13\nto 3\n"},
      {"snirkel replay 2\n# typed by hand\nkey 3 13\n", "key@3 13\nto 3\n"},
      // Cut off: the whole lines only, up to the last of them.
      {"snirkel replay 2\nkey 3 13\nkey 7 0 7", "key@3 13\nto 3\n"},
      {"snirkel replay 2\nkey 3 13\n> 7", "key@3 13\nto 3\n"},
      {"snirkel replay 2\nkey 3 13\nkey 7 \xff\xfe", "key@3 13\nto 3\n"},
      {"snirkel replay 2\nkey 3 13\nfull\n", "key@3 13\nto 3\n"},
      // An arrow may be written as any key too; a clock line's pass ends a cut record.
      {"snirkel replay 2\nkey 3 0 80\nv 0\nc 4 1000000000000 2\nc 0 -1000000000000\n",
       "key@3 0 80\nkey@3 0 80\nread 2@7 tick 1000000000000\nread 3@7 tick 0\nto 7\n"},
      {"snirkel replay 2\nkey 3 255\nkey 0 0 0\nend 9999999999997 255\n",
       "key@3 255\nkey@3 0 0\nexit 255\nto 10000000000000\n"},
      {"snirkel replay 3\nkey 3 13\nfail 4 checkpoint-read open-read no-such-file\n"
       "fail 0 checkpoint-write close no-room\nend 5 1\n",
       "key@3 13\nfail@7 call 1 op 3 failure 0\nfail@7 call 0 op 2 failure 5\nexit 1\nto 12\n"},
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
  // Stops with at most 100 bytes left below the bound. The recorder must still take keys up to
  // here: if it held back more than that, the text would stop growing and this loop would not end.
  while (sink.text.size() + 100 < kMaxReplayBytes)
    recorder.Key(pass += 1000, KeyText::Ordinary(13));
  // "key 1000 13" with its line end is 12 bytes, so these would add 1200 where 100 at most remain,
  // and the bound is sure to be met.
  for (int i = 0; i < 100; ++i) recorder.Key(pass += 1000, KeyText::Ordinary(13));
  // Must leave no line, as the reader refuses anything that comes after "full".
  recorder.End(pass, 0);
  // The "full" line counts toward the bound as well, so the recorder has to keep room for it.
  EXPECT_LE(sink.text.size(), kMaxReplayBytes);
  EXPECT_TRUE(sink.text.ends_with("\nfull\n"));
  ReplayError error;
  const std::optional<Replay> replay = ParseReplay(sink.text, error);
  ASSERT_TRUE(replay) << error.line << ": " << error.message;
  // The code 0 given to End never reached the text, so it must come back unset, not as 0.
  EXPECT_FALSE(replay->exitCode);
}

}  // namespace
}  // namespace snirkel
