#include "game/checkpoint_file.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>

namespace snirkel {
namespace {

// One saved field: a number or a text of GameState, in file order.
struct Field {
  std::int32_t GameState::*number;
  std::string GameState::*text;
};

constexpr Field Number(std::int32_t GameState::*member) {
  return {member, nullptr};
}
constexpr Field Text(std::string GameState::*member) {
  return {nullptr, member};
}

constexpr Field kFields[] = {
    Number(&GameState::foodCol),     Number(&GameState::foodRow),
    Number(&GameState::foodY),       Number(&GameState::foodX),
    Number(&GameState::tailX),       Number(&GameState::tailY),
    Text(&GameState::tailHeading),   Text(&GameState::heading),
    Number(&GameState::headX),       Number(&GameState::headY),
    Number(&GameState::growPending), Number(&GameState::turnedThisStep),
    Number(&GameState::spare),       Number(&GameState::foodLeft),
    Number(&GameState::level),       Number(&GameState::speedDelay),
};
constexpr std::size_t kFieldCount = sizeof(kFields) / sizeof(kFields[0]);
constexpr std::size_t kFirstLineFields = 11;
static_assert(kFieldCount == 16);

constexpr char kEndOfFile = 26;
constexpr const char* kInputPastEnd = "Input past end of file";
constexpr const char* kOverflow = "Overflow";

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}
bool IsLineEnd(char c) {
  return c == '\r' || c == '\n';
}

// The fields of the file as one stream, each read taking the next field wherever it stands.
// Forms the game never writes are read like this:
// - a number field takes the value of its leading sign ('-' or '+') and digits, 0 if there
//   are none, and drops the rest of the field ("12abc" is 12, "1.5" is 1, "x" and "" are 0);
// - a field that starts at a comma or a line end is empty (0 or the empty text);
// - after a field, anything that is not a comma or a line end starts the next field;
// - a line end is CR LF, a lone CR or a lone LF; blanks are spaces and tabs.
class FieldStream {
 public:
  explicit FieldStream(std::string_view bytes)
      : bytes_(bytes.substr(0, std::min(bytes.size(), bytes.find(kEndOfFile)))) {}

  // Skips blanks; false when the file ends before a field begins.
  bool StartField() {
    while (pos_ < bytes_.size() && IsBlank(bytes_[pos_])) ++pos_;
    return pos_ < bytes_.size();
  }

  // False on a value outside 32 bits.
  bool ReadNumber(std::int32_t& value) {
    const std::size_t end = FindEnd(/*stopAtBlank=*/true);
    std::size_t i = pos_;
    bool negative = false;
    if (i < end && (bytes_[i] == '-' || bytes_[i] == '+')) negative = bytes_[i++] == '-';
    // Accumulated as a magnitude; past 2^31 the value is out of range whatever follows.
    constexpr std::int64_t kLimit = std::int64_t{1} << 31;
    std::int64_t magnitude = 0;
    for (; i < end && bytes_[i] >= '0' && bytes_[i] <= '9'; ++i) {
      magnitude = magnitude * 10 + (bytes_[i] - '0');
      if (magnitude > kLimit) return false;
    }
    if (magnitude == kLimit && !negative) return false;
    value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
    pos_ = end;
    FinishField();
    return true;
  }

  void ReadText(std::string& text) {
    if (bytes_[pos_] == '"') {
      const std::size_t start = pos_ + 1;
      const std::size_t close = std::min(bytes_.find('"', start), bytes_.size());
      text.assign(bytes_.data() + start, close - start);
      pos_ = std::min(close + 1, bytes_.size());
    } else {
      const std::size_t end = FindEnd(/*stopAtBlank=*/false);
      std::size_t last = end;
      while (last > pos_ && IsBlank(bytes_[last - 1])) --last;
      text.assign(bytes_.data() + pos_, last - pos_);
      pos_ = end;
    }
    FinishField();
  }

 private:
  std::size_t FindEnd(bool stopAtBlank) const {
    std::size_t i = pos_;
    while (i < bytes_.size() && bytes_[i] != ',' && !IsLineEnd(bytes_[i]) &&
           !(stopAtBlank && IsBlank(bytes_[i]))) {
      ++i;
    }
    return i;
  }

  void FinishField() {
    while (pos_ < bytes_.size() && IsBlank(bytes_[pos_])) ++pos_;
    if (pos_ >= bytes_.size()) return;
    if (bytes_[pos_] == ',' || bytes_[pos_] == '\n') {
      ++pos_;
    } else if (bytes_[pos_] == '\r') {
      ++pos_;
      if (pos_ < bytes_.size() && bytes_[pos_] == '\n') ++pos_;
    }
  }

  std::string_view bytes_;
  std::size_t pos_ = 0;
};

void AppendNumber(std::int32_t value, std::string& out) {
  char digits[std::numeric_limits<std::int32_t>::digits10 + 2];
  const auto result = std::to_chars(digits, digits + sizeof(digits), value);
  out.append(digits, result.ptr);
}

}  // namespace

void FormatCheckpoint(const GameState& state, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < kFieldCount; ++i) {
    const Field& field = kFields[i];
    if (field.number != nullptr) {
      AppendNumber(state.*field.number, out);
    } else {
      // No escaping: the texts are the headings, which hold no quote.
      out += '"';
      out += state.*field.text;
      out += '"';
    }
    const bool lineEnds = i + 1 == kFirstLineFields || i + 1 == kFieldCount;
    out.append(lineEnds ? "\r\n" : ",");
  }
}

const char* ReadCheckpointFields(std::string_view bytes, GameState& state) {
  FieldStream stream(bytes);
  for (const Field& field : kFields) {
    if (!stream.StartField()) return kInputPastEnd;
    if (field.number != nullptr) {
      if (!stream.ReadNumber(state.*field.number)) return kOverflow;
    } else {
      stream.ReadText(state.*field.text);
    }
  }
  return nullptr;
}

}  // namespace snirkel
