#pragma once

#include <string_view>
#include <vector>

namespace snirkel {

// One piece of a played tune: a square wave of `frequency` Hz, or silence when it is 0.
struct ToneSegment {
  double frequency = 0;
  double seconds = 0;
  friend bool operator==(const ToneSegment&, const ToneSegment&) = default;
};

using Tune = std::vector<ToneSegment>;

// The music-string player. Its settings persist from one string to the next, as they
// do on a PC, until Reset puts them back to tempo 120, octave 4, length 1/4, normal.
class MusicPlayer {
 public:
  // Turns a music string into what the speaker plays; unknown commands are skipped.
  Tune Play(std::string_view music);
  void Reset() { *this = MusicPlayer{}; }

  int tempo = 120;
  int octave = 4;
  int length = 4;
  // Fraction of each note that sounds: normal 7/8, legato 1, staccato 3/4.
  double articulation = 7.0 / 8.0;
};

}  // namespace snirkel
