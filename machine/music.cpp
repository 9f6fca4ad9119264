/*
 * Turns a music string into segments of tone and silence. Reader walks the text, and Play takes
 * one command letter at a time, reads what belongs to it, and either appends segments or changes a
 * setting of the player. The settings are members, so they shape later notes and later strings as
 * well. A number out of range is consumed but leaves its setting as it was.
 */
#include "machine/music.h"

#include <cctype>
#include <cmath>
#include <cstddef>
#include <optional>

namespace snirkel {
namespace {

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  bool Done() {
    SkipBlanks();
    return pos_ >= text_.size();
  }
  // Reads with no bounds check, so Done must have returned false just before; Done has also
  // skipped the blanks.
  char Next() { return static_cast<char>(std::toupper(static_cast<unsigned char>(text_[pos_++]))); }
  // c must be a capital or a sign, because the text is upper-cased before the comparison.
  bool Take(char c) {
    SkipBlanks();
    if (pos_ < text_.size() && std::toupper(static_cast<unsigned char>(text_[pos_])) == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  std::optional<int> Number() {
    SkipBlanks();
    int value = 0;
    std::size_t start = pos_;
    while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
      // Further digits are consumed but not added, so value stays below 1000000 and cannot
      // overflow.
      if (value < 100000) value = value * 10 + (text_[pos_] - '0');
      ++pos_;
    }
    if (pos_ == start) return std::nullopt;
    return value;
  }
  int Dots() {
    int dots = 0;
    while (Take('.')) ++dots;
    return dots;
  }

 private:
  void SkipBlanks() {
    while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
  }
  std::string_view text_;
  std::size_t pos_ = 0;
};

constexpr int kSemitoneOfLetter[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
constexpr int kHighestOctave = 6;

// Octave 1's C is 131 Hz, so the A of octave 2 is 440 Hz.
double Frequency(int octave, int semitone) {
  // Only the sum 12 * octave + semitone counts, so note can pass octave 0 and the whole count. 33
  // is 12 * 2 + 9, the A the formula starts from.
  return 440.0 * std::pow(2.0, (12 * octave + semitone - 33) / 12.0);
}

// Each dot adds half of what was added before it: at tempo 120 a length of 4 lasts 0.5 s, with one
// dot 0.75 s, with two 0.875 s.
double Seconds(int tempo, int length, int dots) {
  double seconds = (4.0 / length) * (60.0 / tempo);
  double extra = seconds;
  for (int i = 0; i < dots; ++i) {
    extra /= 2;
    seconds += extra;
  }
  return seconds;
}

}  // namespace

Tune MusicPlayer::Play(std::string_view music) {
  Tune tune;
  Reader in(music);
  auto note = [&](int semitoneFromC0, int noteLength, int dots) {
    const double whole = Seconds(tempo, noteLength, dots);
    const double sounding = whole * articulation;
    // At the default settings a note of 0.5 s becomes 0.4375 s of tone and 0.0625 s of silence;
    // legato leaves no gap to add.
    tune.push_back({Frequency(0, semitoneFromC0), sounding});
    if (whole > sounding) tune.push_back({0, whole - sounding});
  };
  while (!in.Done()) {
    const char command = in.Next();
    if (command >= 'A' && command <= 'G') {
      int semitone = kSemitoneOfLetter[command - 'A'];
      if (in.Take('#') || in.Take('+')) {
        ++semitone;
      } else if (in.Take('-')) {
        // C flat gives -1 and B sharp 12; neither needs wrapping, as the octave is added into the
        // same count.
        --semitone;
      }
      int noteLength = length;
      if (auto n = in.Number(); n && *n >= 1 && *n <= 64) noteLength = *n;
      note(12 * octave + semitone, noteLength, in.Dots());
    } else if (command == 'N') {
      auto n = in.Number();
      const int dots = in.Dots();
      if (!n || *n > 84) continue;
      if (*n == 0) {
        tune.push_back({0, Seconds(tempo, length, dots)});
      } else {
        // N counts from 1, so N84 is semitone 83, the B of octave 6.
        note(*n - 1, length, dots);
      }
    } else if (command == 'P') {
      auto n = in.Number();
      const int dots = in.Dots();
      if (n && *n >= 1 && *n <= 64) tune.push_back({0, Seconds(tempo, *n, dots)});
    } else if (command == 'O') {
      if (auto n = in.Number(); n && *n <= kHighestOctave) octave = *n;
    } else if (command == 'L') {
      if (auto n = in.Number(); n && *n >= 1 && *n <= 64) length = *n;
    } else if (command == 'T') {
      if (auto n = in.Number(); n && *n >= 32 && *n <= 255) tempo = *n;
    } else if (command == '>') {
      if (octave < kHighestOctave) ++octave;
    } else if (command == '<') {
      if (octave > 0) --octave;
    } else if (command == 'M') {
      if (in.Take('N')) {
        articulation = 7.0 / 8.0;
      } else if (in.Take('L')) {
        articulation = 1.0;
      } else if (in.Take('S')) {
        articulation = 3.0 / 4.0;
      } else if (!in.Take('F')) {
        // The letter must be taken here: left in the text, the B would be played as a note.
        in.Take('B');  // foreground and background both play beside the game here
      }
    }
  }
  return tune;
}

}  // namespace snirkel
