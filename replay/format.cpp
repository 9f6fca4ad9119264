/*
 * Builds the lines of a recording one at a time, and reads a whole file of them back. ParseReplay
 * cuts the text into lines, gives the first to Reader::Header and the others to Reader::Line,
 * which picks a handler by the first word and the number of words. Handlers of timed lines call
 * Gap first, so that the running pass has moved on before the event is stored with it. The first
 * line refused ends the reading, with its number and the reason in the caller's error. Both
 * directions share the word tables, so a spelling changes for both at once.
 */
#include "replay/format.h"

#include <algorithm>
#include <charconv>

namespace snirkel {
namespace {

// The trailing blank is part of it: Header reads the version from the very next character.
constexpr std::string_view kMagic = "snirkel replay ";
// The clock counts on past midnight where the test machine's modelled day runs over; the
// reading wraps, the tick does not.
constexpr std::uint64_t kMaxTick = 1'000'000'000'000ULL;

// The keys of play, most of a file's lines, each a word of its own.
struct Arrow {
  std::string_view word;
  KeyText key;
};
constexpr Arrow kArrows[] = {
    {"^", keys::kUp}, {"v", keys::kDown}, {"<", keys::kLeft}, {">", keys::kRight}};

// The file calls and their failures by name, so that a replay means the same whatever the
// order of the enumerations.
template <class Value>
struct Named {
  // This is what stands in the file, so changing a word makes replays saved with the old one
  // unreadable.
  std::string_view word;
  Value value;
};
constexpr Named<FileCall> kCalls[] = {{"checkpoint-write", FileCall::CheckpointWrite},
                                      {"checkpoint-read", FileCall::CheckpointRead}};
constexpr Named<FileOp> kOps[] = {{"open-write", FileOp::OpenWrite},
                                  {"write", FileOp::Write},
                                  {"close", FileOp::Close},
                                  {"open-read", FileOp::OpenRead},
                                  {"read", FileOp::Read}};
constexpr Named<FileFailure> kFailures[] = {
    {"no-such-file", FileFailure::NoSuchFile},      {"no-such-folder", FileFailure::NoSuchFolder},
    {"access-refused", FileFailure::AccessRefused}, {"write-locked", FileFailure::WriteLocked},
    {"no-handle", FileFailure::NoHandle},           {"no-room", FileFailure::NoRoom},
    {"too-large", FileFailure::TooLarge},           {"not-ready", FileFailure::NotReady},
    {"unknown-medium", FileFailure::UnknownMedium}, {"device-error", FileFailure::DeviceError},
    {"interrupted", FileFailure::Interrupted},      {"other", FileFailure::Other}};

template <class Value, std::size_t N>
std::string_view WordOf(const Named<Value> (&names)[N], Value value) {
  for (const Named<Value>& name : names) {
    if (name.value == value) return name.word;
  }
  // A value added to an enumeration needs a row in its table: without one "?" is written, which
  // ValueOf does not find, so FailedCall refuses the line.
  return "?";
}

template <class Value, std::size_t N>
std::optional<Value> ValueOf(const Named<Value> (&names)[N], std::string_view word) {
  for (const Named<Value>& name : names) {
    if (name.word == word) return name.value;
  }
  return std::nullopt;
}

// The words of a line, split at single blanks.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t start = 0;
  // `<=` lets a trailing blank give a last empty word: "c 5 " becomes "c", "5" and "". An empty
  // line gives one empty word, so the result is never empty and Line may read words[0].
  while (start <= line.size()) {
    const std::size_t blank = std::min(line.find(' ', start), line.size());
    words.push_back(line.substr(start, blank - start));
    start = blank + 1;
  }
  return words;
}

// Plain decimal digits, no sign, at most `max`.
std::optional<std::uint64_t> Number(std::string_view word, std::uint64_t max) {
  std::uint64_t value = 0;
  // A number has one spelling: "0" passes, "007" does not. The largest 64-bit value has 20 digits;
  // a 20-digit word above it gets past this test, and from_chars then reports it as out of range.
  if (word.empty() || word.size() > 20 || (word.size() > 1 && word[0] == '0')) return std::nullopt;
  const auto [end, failure] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (failure != std::errc{} || end != word.data() + word.size() || value > max) {
    return std::nullopt;
  }
  return value;
}

bool PlainText(std::string_view line) {
  for (const char c : line) {
    // Bytes from 128 up are refused whether char is signed (they are negative, so below the blank)
    // or unsigned (they are above '~'). Tabs and carriage returns fail too.
    if (c < ' ' || c > '~') return false;
  }
  return true;
}

// Carries the running pass, clock tick and read number from line to line, since the file holds
// only differences. At has to come before Header or Line for errors and stored events to get the
// right line number, and Finish after the last line to set the end pass. It writes to the caller's
// error, which must outlive it.
class Reader {
 public:
  explicit Reader(ReplayError& error) : error_(error) {}

  bool Header(std::string_view line) {
    if (!PlainText(line) || !line.starts_with(kMagic)) return Fail("not a Snirkel replay");
    const std::optional<std::uint64_t> version = Number(line.substr(kMagic.size()), 1'000'000);
    if (!version || *version == 0) return Fail("not a Snirkel replay");
    // Ends with the bracket that both messages below open.
    const std::string reads = "; this one reads formats " + std::to_string(kOldestReplayVersion) +
                              " to " + std::to_string(kReplayVersion) + ")";
    if (*version > kReplayVersion) {
      return Fail("made by a newer Snirkel (replay format " + std::to_string(*version) + reads);
    }
    if (*version < kOldestReplayVersion) {
      return Fail("made by an older Snirkel (replay format " + std::to_string(*version) + reads);
    }
    // Line takes "fail" from format 3 on, so a format 2 file that holds such a line is refused.
    version_ = static_cast<int>(*version);
    return true;
  }

  bool Line(std::string_view line) {
    // Tested before anything else, so even a "#" note or an empty line after "end" or "full" is
    // refused.
    if (stopped_) return Fail(full_ ? "comes after \"full\"" : "comes after the end");
    if (!PlainText(line)) return Fail("not a line of a replay (bytes that are not text)");
    if (line.starts_with("#")) return true;
    const std::vector<std::string_view> words = Words(line);
    const std::string_view kind = words[0];
    // Blanks doubled, leading or trailing make empty words: not a line the recorder writes.
    const bool blanks = std::find(words.begin(), words.end(), std::string_view()) != words.end();
    if (!blanks) {
      for (const Arrow& arrow : kArrows) {
        if (kind == arrow.word && words.size() == 2) return Key(words[1], arrow.key);
      }
      // The word counts are settled here, and the handlers index their words relying on that.
      if (kind == "key" && (words.size() == 3 || words.size() == 4)) return AnyKey(words);
      if (kind == "c" && (words.size() == 3 || words.size() == 4)) return Clock(words);
      if (kind == "fail" && words.size() == 5 && version_ >= 3) return FailedCall(words);
      if (kind == "end" && words.size() == 3) return End(words);
      if (kind == "full" && words.size() == 1) {
        // "full" has no gap, so pass_ stays at the last timed line, where the playback then ends,
        // and exitCode stays empty.
        stopped_ = full_ = true;
        return true;
      }
    }
    return Fail("not a line of a replay: \"" + std::string(line.substr(0, 40)) +
                (line.size() > 40 ? "...\"" : "\""));
  }

  void Finish() { replay.endPass = pass_; }
  void At(std::size_t line) { line_ = line; }

  Replay replay;

 private:
  // Always false, so that a check can record its reason and leave in one return statement.
  bool Fail(std::string message) {
    error_.line = line_;
    error_.message = std::move(message);
    return false;
  }

  // Every line's gap, which moves the pass on; never back, never past the bound.
  bool Gap(std::string_view word) {
    const std::optional<std::uint64_t> gap = Number(word, kMaxReplayPass);
    if (!gap) {
      if (word.starts_with('-')) {
        return Fail("passes only go forward, not by \"" + std::string(word.substr(0, 24)) + "\"");
      }
      return Fail("the gap must be a whole number of passes up to " +
                  std::to_string(kMaxReplayPass) + ", not \"" + std::string(word.substr(0, 24)) +
                  "\"");
    }
    // Written as a subtraction because pass_ never exceeds the bound, so the right side cannot
    // wrap.
    if (*gap > kMaxReplayPass - pass_) {
      return Fail("passes past " + std::to_string(kMaxReplayPass) + " are not believed");
    }
    // Lines "^ 10", "> 5" and "end 3 0" fall on passes 10, 15 and 18. A gap of 0 is allowed and
    // puts two events on the same pass.
    pass_ += *gap;
    return true;
  }

  bool Key(std::string_view gap, KeyText key) {
    if (!Gap(gap)) return false;
    replay.keys.push_back({pass_, key});
    return true;
  }

  bool AnyKey(const std::vector<std::string_view>& words) {
    if (!Gap(words[1])) return false;
    const std::optional<std::uint64_t> first = Number(words[2], 255);
    // With three words the scan code counts as 0, so one test below serves both forms: "key 7 65"
    // and "key 7 0 59" pass, while "key 7 0" and "key 7 65 1" do not.
    const std::optional<std::uint64_t> second =
        words.size() == 4 ? Number(words[3], 255) : std::optional<std::uint64_t>(0);
    // An extended key is byte 0 and its scan code; an ordinary key is one byte, never 0.
    if (!first || !second || (words.size() == 4) != (*first == 0)) {
      return Fail("a key is one byte from 1 to 255, or 0 and a scan code up to 255");
    }
    const KeyText key = words.size() == 4 ? KeyText::Extended(static_cast<std::uint8_t>(*second))
                                          : KeyText::Ordinary(static_cast<std::uint8_t>(*first));
    replay.keys.push_back({pass_, key});
    return true;
  }

  bool Clock(const std::vector<std::string_view>& words) {
    if (!Gap(words[1])) return false;
    const std::string_view change = words[2];
    // Number takes no sign, so a minus is cut off here and applied to the sum below. "-0" keeps
    // its minus and is refused there, which leaves "0" as the only way to write no change.
    const bool back = change.starts_with('-') && change != "-0";
    const std::optional<std::uint64_t> size = Number(back ? change.substr(1) : change, kMaxTick);
    // A size that could not be read counts as 0 just to form the sum; the test below still refuses
    // the line.
    const std::int64_t moved = size ? static_cast<std::int64_t>(*size) : 0;
    // Within the bound whichever way it moves, so the sum cannot overflow.
    const std::int64_t tick = back ? tick_ - moved : tick_ + moved;
    if (!size || tick < 0 || tick > static_cast<std::int64_t>(kMaxTick)) {
      return Fail("the clock's tick must stay a whole number from 0 to " +
                  std::to_string(kMaxTick));
    }
    const std::optional<std::uint64_t> skipped =
        words.size() == 4 ? Number(words[3], kMaxReplayPass) : std::optional<std::uint64_t>(0);
    if (!skipped) {
      return Fail("the reads skipped must be a whole number up to " +
                  std::to_string(kMaxReplayPass));
    }
    if (nextRead_ + *skipped > kMaxReplayPass) {
      return Fail("reads past " + std::to_string(kMaxReplayPass) + " are not believed");
    }
    // Reads are numbered from 0. After "c 0 500" stores read 0 at tick 500, "c 4 1 2" skips reads
    // 1 and 2 and stores read 3 at tick 501, so the next number is 4.
    const std::uint64_t read = nextRead_ + *skipped;
    nextRead_ = read + 1;
    tick_ = tick;
    replay.clocks.push_back({pass_, read, tick, line_});
    return true;
  }

  bool FailedCall(const std::vector<std::string_view>& words) {
    if (!Gap(words[1])) return false;
    const std::optional<FileCall> call = ValueOf(kCalls, words[2]);
    const std::optional<FileOp> op = ValueOf(kOps, words[3]);
    const std::optional<FileFailure> failure = ValueOf(kFailures, words[4]);
    if (!call || !op || !failure) {
      return Fail("a failed call is a file call, a host call and a failure the game knows");
    }
    replay.failures.push_back({pass_, *call, {*op, *failure}, line_});
    return true;
  }

  bool End(const std::vector<std::string_view>& words) {
    if (!Gap(words[1])) return false;
    const std::optional<std::uint64_t> code = Number(words[2], 255);
    if (!code) return Fail("an exit code is a whole number up to 255");
    replay.exitCode = static_cast<int>(*code);
    // Makes Line refuse whatever follows, so the pass of this line stays the end pass.
    stopped_ = true;
    return true;
  }

  ReplayError& error_;
  std::size_t line_ = 0;
  std::uint64_t pass_ = 0;
  // One past the last stored read, with the skipped ones counted.
  std::uint64_t nextRead_ = 0;
  std::int64_t tick_ = 0;
  // Header replaces this before the first call of Line.
  int version_ = kReplayVersion;
  bool stopped_ = false;
  // Set only together with stopped_; it just chooses which message Line gives.
  bool full_ = false;
};

}  // namespace

std::string ReplayHeaderLine() {
  return std::string(kMagic) + std::to_string(kReplayVersion) + "\n";
}

std::string ReplayKeyLine(std::uint64_t gap, KeyText key) {
  for (const Arrow& arrow : kArrows) {
    if (key == arrow.key) return std::string(arrow.word) + " " + std::to_string(gap) + "\n";
  }
  // A one-byte key must not be 0, and a two-byte key must start with 0, or AnyKey refuses the line
  // when it is read back.
  std::string line = "key " + std::to_string(gap) + " " + std::to_string(key.bytes[0]);
  if (key.length == 2) line += " " + std::to_string(key.bytes[1]);
  return line + "\n";
}

std::string ReplayClockLine(std::uint64_t gap, std::int64_t tickChange, std::uint64_t skipped) {
  std::string line = "c " + std::to_string(gap) + " " + std::to_string(tickChange);
  // Left out when 0, which the reader assumes for a missing word: a gap of 4 and a change of -3
  // give "c 4 -3", and with 2 reads skipped "c 4 -3 2".
  if (skipped > 0) line += " " + std::to_string(skipped);
  return line + "\n";
}

std::string ReplayFailLine(std::uint64_t gap, FileCall call, FileFault fault) {
  return "fail " + std::to_string(gap) + " " + std::string(WordOf(kCalls, call)) + " " +
         std::string(WordOf(kOps, fault.op)) + " " + std::string(WordOf(kFailures, fault.failure)) +
         "\n";
}

// The exit code must be from 0 to 255, the range the reader takes; any other makes the whole file
// unreadable.
std::string ReplayEndLine(std::uint64_t gap, int exitCode) {
  return "end " + std::to_string(gap) + " " + std::to_string(exitCode) + "\n";
}

std::string ReplayFullLine() {
  return "full\n";
}

std::optional<Replay> ParseReplay(std::string_view text, ReplayError& error) {
  Reader reader(error);
  std::size_t number = 0;
  std::size_t start = 0;
  // Only whole lines count: what follows the last line end was cut off mid-line.
  for (std::size_t end; (end = text.find('\n', start)) != std::string_view::npos; start = end + 1) {
    std::string_view line = text.substr(start, end - start);
    // Lets a file with "\r\n" line ends read the same; PlainText would refuse the carriage return.
    if (line.ends_with('\r')) line.remove_suffix(1);
    // Counts from 1 and includes notes, so the number matches what a text editor shows.
    reader.At(++number);
    if (number == 1 ? !reader.Header(line) : !reader.Line(line)) return std::nullopt;
  }
  if (number == 0) {
    reader.At(1);
    // A file cut inside its first line is still told apart from one of another kind.
    const std::string_view first = text.substr(0, kMagic.size());
    // "snirk" is a beginning of kMagic, and "snirkel replay 3" without a line end begins with it,
    // so both count as cut off; "hello" is neither.
    if (text.empty() || kMagic.starts_with(first) || text.starts_with(kMagic)) {
      error = {1, "empty: the recording was cut off before its first line"};
    } else {
      error = {1, "not a Snirkel replay"};
    }
    return std::nullopt;
  }
  // A file with nothing but its header line also gets here and gives a replay with no events that
  // ends at pass 0.
  reader.Finish();
  // A member of a local object is not moved by a plain return, so without std::move the event
  // lists would be copied.
  return std::move(reader.replay);
}

}  // namespace snirkel
