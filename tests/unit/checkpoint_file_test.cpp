/*
 * Tests the pair of functions that turn a GameState into checkpoint text and back. One example
 * state and its text anchor the file: first the writer is held to exact bytes, then states go
 * through writer and reader, then handwritten texts go through the reader and are written out
 * again in canonical form. The last test cuts awkward texts at each length. The reader returns
 * nullptr for success and a message otherwise, and states are compared through Saved.
 */
#include "game/checkpoint_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <tuple>

#include "tests/support/saved_fields.h"

namespace snirkel {
namespace {

using namespace std::string_view_literals;

// The 32-bit limits must survive a round trip; the read tests below expect "Overflow" one step
// beyond either.
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

using testing::Saved;

// The values fit together: column 12 and row 20 at 11 pixels a cell give foodX 132 and foodY 220.
// The two headings differ, so a writer or reader that swaps them fails. A change here also needs
// kExampleFile and the byte list changed.
GameState ExampleState() {
  GameState s;
  s.foodCol = 12;
  s.foodRow = 20;
  s.foodY = 220;
  s.foodX = 132;
  s.tailX = 22;
  s.tailY = 22;
  s.tailHeading = "Right";
  s.heading = "Down";
  s.headX = 33;
  s.headY = 22;
  s.growPending = 0;
  s.turnedThisStep = 1;
  s.spare = 0;
  s.foodLeft = 20;
  s.level = 1;
  s.speedDelay = 5000;
  return s;
}

// Eleven fields on the first line and five on the second. The order is not the usual one
// everywhere: foodY (220) comes before foodX (132), and the tail's heading before the head's.
constexpr std::string_view kExampleFile =
    "12,20,220,132,22,22,\"Right\",\"Down\",33,22,0\r\n1,0,20,1,5000\r\n";

TEST(CheckpointFormatTest, ExampleIsExactlyTheFiftyNineBytes) {
  const std::uint8_t expected[] = {
      0x31, 0x32, 0x2C, 0x32, 0x30, 0x2C, 0x32, 0x32, 0x30, 0x2C, 0x31, 0x33, 0x32, 0x2C, 0x32,
      0x32, 0x2C, 0x32, 0x32, 0x2C, 0x22, 0x52, 0x69, 0x67, 0x68, 0x74, 0x22, 0x2C, 0x22, 0x44,
      0x6F, 0x77, 0x6E, 0x22, 0x2C, 0x33, 0x33, 0x2C, 0x32, 0x32, 0x2C, 0x30, 0x0D, 0x0A, 0x31,
      0x2C, 0x30, 0x2C, 0x32, 0x30, 0x2C, 0x31, 0x2C, 0x35, 0x30, 0x30, 0x30, 0x0D, 0x0A};
  // The old content is longer than the 59 bytes expected, so text that is appended to or only
  // partly overwritten would show.
  std::string out = "left over from an earlier step, longer than the file itself........";
  FormatCheckpoint(ExampleState(), out);
  EXPECT_EQ(out, std::string(reinterpret_cast<const char*>(expected), sizeof(expected)));
  EXPECT_EQ(out.size(), 59u);
  // Ties the readable constant to the byte list, so the later tests can rely on the constant
  // alone.
  EXPECT_EQ(out, kExampleFile);
}

TEST(CheckpointFormatTest, WriteThenReadGivesTheSameFields) {
  GameState empties = ExampleState();
  // An empty text is still written as a pair of quotes, which keeps its place among the fields.
  empties.heading.clear();
  empties.tailHeading.clear();
  GameState negatives = ExampleState();
  negatives.foodCol = -1;
  negatives.headX = -11;
  negatives.growPending = -5;
  negatives.speedDelay = -20001;
  GameState extremes = ExampleState();
  extremes.foodCol = kMin;
  extremes.foodRow = kMax;
  extremes.speedDelay = kMin;
  extremes.level = kMax;
  // Left as constructed: the expected text below also pins the defaults to zeros and empty texts.
  GameState zeros;
  // Read back as quoted texts, so a comma and a line break survive.
  GameState oddTexts = ExampleState();
  oddTexts.heading = "a,b\r\nc";
  // The outer blanks survive because the writer quotes the text; the reader drops blanks around
  // unquoted ones.
  oddTexts.tailHeading = "  padded  ";

  const struct {
    const char* name;
    GameState state;
    std::string_view expectedFile;
  } kCases[] = {
      {"example", ExampleState(), kExampleFile},
      {"empty texts", empties, "12,20,220,132,22,22,\"\",\"\",33,22,0\r\n1,0,20,1,5000\r\n"},
      {"negatives", negatives,
       "-1,20,220,132,22,22,\"Right\",\"Down\",-11,22,-5\r\n1,0,20,1,-20001\r\n"},
      {"extremes", extremes,
       "-2147483648,2147483647,220,132,22,22,\"Right\",\"Down\",33,22,0\r\n"
       "1,0,20,2147483647,-2147483648\r\n"},
      {"zeros", zeros, "0,0,0,0,0,0,\"\",\"\",0,0,0\r\n0,0,0,0,0\r\n"},
      {"odd texts", oddTexts, ""},
  };
  // Shared by the cases, so each write has to replace the text of the one before.
  std::string file;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    FormatCheckpoint(c.state, file);
    // The odd texts case gives no expected file and is checked by its round trip only.
    if (!c.expectedFile.empty()) {
      EXPECT_EQ(file, c.expectedFile);
    }
    GameState read;
    // A stale value shows whether the reader really stores the field, above all when the text read
    // is empty.
    read.heading = "stale";
    EXPECT_EQ(ReadCheckpointFields(file, read), nullptr);
    EXPECT_EQ(Saved(read), Saved(c.state));
  }
}

TEST(CheckpointReadTest, FixturesReadAsTheirCanonicalFile) {
  const std::string example(kExampleFile);
  // Where digits follow \x1a the literal is split in two, as the hex escape would otherwise take
  // them in as part of itself.
  const struct {
    const char* name;
    std::string_view bytes;
    const char* error;        // nullptr: read must succeed
    std::string_view reread;  // the fields read, written back; empty: the example
  } kCases[] = {
      {"the example", kExampleFile, nullptr, ""},
      {"blanks around fields",
       "  12 ,20\t, 220,132 , 22,22, \"Right\" ,\"Down\"  ,33,22,0  \r\n 1,0,20,1,5000 \r\n"sv,
       nullptr, ""},
      {"LF-only lines", "12,20,220,132,22,22,\"Right\",\"Down\",33,22,0\n1,0,20,1,5000\n"sv,
       nullptr, ""},
      {"lone CR lines", "12,20,220,132,22,22,\"Right\",\"Down\",33,22,0\r1,0,20,1,5000\r"sv,
       nullptr, ""},
      {"no last line end", "12,20,220,132,22,22,\"Right\",\"Down\",33,22,0\r\n1,0,20,1,5000"sv,
       nullptr, ""},
      {"byte 26 ends the file",
       "12,20,220,132,22,22,\"Right\",\"Down\",33,22,0\r\n1,0,20,1,5000\r\n\x1a junk"sv, nullptr,
       ""},
      {"unquoted texts, trailing blanks dropped",
       "12,20,220,132,22,22,  Right  ,Down\t\r\n33,22,0\r\n1,0,20,1,5000\r\n"sv, nullptr, ""},
      {"blanks separate numbers", "12 20 220 132 22 22 \"Right\" \"Down\" 33 22 0 1 0 20 1 5000"sv,
       nullptr, ""},
      {"quoted text holds a comma and a CR LF",
       "12,20,220,132,22,22,\"Ri,g\r\nht\",\"Down\",33,22,0\r\n1,0,20,1,5000\r\n"sv, nullptr,
       "12,20,220,132,22,22,\"Ri,g\r\nht\",\"Down\",33,22,0\r\n1,0,20,1,5000\r\n"},
      {"bytes after a closing quote start the next field",
       "12,20,220,132,22,22,\"Right\"Down,33,22,0\r\n1,0,20,1,5000\r\n"sv, nullptr, ""},
      {"junk in numbers: leading sign and digits count",
       "12abc,+20,220.9,132-4,22,22,\"Right\",\"Down\",\"5\",x,-\r\n1,,20,1,005000\r\n"sv, nullptr,
       "12,20,220,132,22,22,\"Right\",\"Down\",0,0,0\r\n1,0,20,1,5000\r\n"},
      {"empty lines are empty fields", "1\r\n\r\n\r\n"sv, "Input past end of file", ""},
      {"32-bit limits",
       "-2147483648,2147483647,-0,0000000000000000000132,22,22,\"Right\",\"Down\",33,22,0\r\n"
       "1,0,20,1,5000\r\n"sv,
       nullptr,
       "-2147483648,2147483647,0,132,22,22,\"Right\",\"Down\",33,22,0\r\n1,0,20,1,5000\r\n"},
      {"2147483648", "2147483648,20,220\r\n"sv, "Overflow", ""},
      {"-2147483649", "12,-2147483649,220\r\n"sv, "Overflow", ""},
      {"a very long number", "12,20,99999999999999999999999999999999,1\r\n"sv, "Overflow", ""},
      {"empty file", ""sv, "Input past end of file", ""},
      {"only blanks", "   \t "sv, "Input past end of file", ""},
      {"line 1 only", "12,20,220,132,22,22,\"Right\",\"Down\",33,22,0\r\n"sv,
       "Input past end of file", ""},
      {"ends after a comma", "12,20,220,132,22,22,\"Right\",\"Down\",33,22,0\r\n1,0,20,1,"sv,
       "Input past end of file", ""},
      {"byte 26 before the last field",
       "12,20,220,132,22,22,\"Right\",\"Down\",33,22,0\r\n1,0,20,1,\x1a"
       "5000\r\n"sv,
       "Input past end of file", ""},
      {"unclosed quote runs to the end",
       "12,20,220,132,22,22,\"Right,Down,33,22,0\r\n1,0,20,1,5000\r\n"sv, "Input past end of file",
       ""},
      {"overflow before the end",
       "12,20,220,132,22,22,\"R\",\"D\",33,22,0\r\n1,0,20,1,9999999999\r\n"sv, "Overflow", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    GameState state;
    const char* error = ReadCheckpointFields(c.bytes, state);
    if (c.error != nullptr) {
      // A null pointer here ends the whole test, not just this case.
      ASSERT_NE(error, nullptr);
      EXPECT_STREQ(error, c.error);
      // After an error the state is not looked at, so these tests promise nothing about fields
      // read before it.
      continue;
    }
    // The message is streamed only on failure, when `error` is not null.
    ASSERT_EQ(error, nullptr) << error;
    std::string reread;
    FormatCheckpoint(state, reread);
    // Different spellings of the same fields must come out as one text: 005000 is written back as
    // 5000, and LF-only lines as CR LF.
    EXPECT_EQ(reread, c.reread.empty() ? example : std::string(c.reread));
  }
}

TEST(CheckpointReadTest, ExtraTextsAfterTheSixteenFieldsAreIgnored) {
  GameState state;
  // The extra text starts after the last line end, so the sixteenth field is still complete.
  const std::string bytes = std::string(kExampleFile) + "more,fields\r\n";
  EXPECT_EQ(ReadCheckpointFields(bytes, state), nullptr);
  EXPECT_EQ(Saved(state), Saved(ExampleState()));
}

// Every cut of tricky files ends in a value or a message, inside the bytes (the sanitizer
// builds watch the reads).
TEST(CheckpointReadTest, EveryPrefixEndsCleanly) {
  // A valid file first, then two that crowd quotes, line ends, byte 26, bare signs and the 32-bit
  // limits together, so that cuts fall inside each of them.
  const std::string_view kFiles[] = {
      kExampleFile,
      "\"a,b\r\n\",\"\x1a\",  x  ,\r\n,\n\r-,+,2147483647 ,-2147483648\t\"",
      " \" \"\"\" , , \r\r\n\n\"",
  };
  for (std::string_view file : kFiles) {
    // The bound is inclusive, so both the empty text and the whole file are tried: 60 cuts for the
    // 59 byte example.
    for (std::size_t length = 0; length <= file.size(); ++length) {
      const std::string cut(file.substr(0, length));  // its own allocation, for the sanitizer
      GameState state;
      const char* error = ReadCheckpointFields(cut, state);
      if (error != nullptr) {
        // Either message will do, since the right one depends on where the cut falls; success is
        // accepted as well.
        EXPECT_TRUE(std::string_view(error) == "Input past end of file" ||
                    std::string_view(error) == "Overflow")
            << error;
      }
    }
  }
}

}  // namespace
}  // namespace snirkel
