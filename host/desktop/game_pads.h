#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "host/pad_input.h"
#include "machine/input.h"

namespace snirkel {

// The game controllers plugged in, as keyboards: SDL's controller events become keys through
// the one pad mapping (host/pad_input.h). Pads may come and go at any moment; a joystick
// SDL knows no controller layout for is left alone.
// How often to ask for a pad plugged in while none is open (pad_look.cpp, and its Windows
// variant).
std::int64_t LookForNewPadEveryNanos();

class GamePads {
 public:
  GamePads();
  ~GamePads();
  GamePads(const GamePads&) = delete;
  GamePads& operator=(const GamePads&) = delete;

  // Takes a controller event, appending the keys it typed; false for any other event.
  bool Handle(const SDL_Event& event, std::vector<KeyText>& typed);

  // SDL sees pads only when asked for events, which nothing else may wake the host for:
  // how often to ask, so that a pad in play answers within a frame and one plugged in is
  // found within a second (on Windows, once SDL hears of it).
  std::int64_t LookEveryNanos() const {
    return open_.empty() ? LookForNewPadEveryNanos() : kLookWhileOpenNanos;
  }

 private:
  static constexpr std::int64_t kLookWhileOpenNanos = 8'000'000;

  struct Open {
    SDL_JoystickID id;
    SDL_GameController* controller;
    PadState state;
  };

  void Add(int deviceIndex);
  void Remove(SDL_JoystickID id);
  Open* Find(SDL_JoystickID id);

  bool ready_ = false;
  std::vector<Open> open_;
  PadSet pads_;
};

}  // namespace snirkel
