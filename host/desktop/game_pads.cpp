/*
 * Turns SDL's controller events into typed keys. Handle is the way in: device events open or close
 * a pad, while button and stick events change that pad's stored state, which then goes whole to
 * pads_, and the keys it returns are appended to the caller's list. open_ and pads_ share SDL's
 * joystick instance id as their key, so a pad must be added to and removed from both.
 */
#include "host/desktop/game_pads.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <utility>

namespace snirkel {
namespace {

// Read both ways: an event looks up its one button here, and StateOf asks SDL about each entry. A
// button without an entry types nothing.
constexpr std::array<std::pair<SDL_GameControllerButton, PadButton>, 11> kButtons = {{
    {SDL_CONTROLLER_BUTTON_A, PadButton::A},
    {SDL_CONTROLLER_BUTTON_B, PadButton::B},
    {SDL_CONTROLLER_BUTTON_X, PadButton::X},
    {SDL_CONTROLLER_BUTTON_Y, PadButton::Y},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PadButton::LeftShoulder},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PadButton::RightShoulder},
    {SDL_CONTROLLER_BUTTON_START, PadButton::Start},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, PadButton::Up},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PadButton::Down},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PadButton::Left},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PadButton::Right},
}};

std::optional<PadButton> PadButtonOf(int sdlButton) {
  for (const auto& [from, to] : kButtons) {
    if (from == sdlButton) return to;
  }
  return std::nullopt;
}

PadState StateOf(SDL_GameController* controller) {
  PadState state;
  for (const auto& [from, to] : kButtons) {
    state.Set(to, SDL_GameControllerGetButton(controller, from) != 0);
  }
  state.stickX = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX);
  state.stickY = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY);
  return state;
}

void Append(const PadKeys& keys, std::vector<KeyText>& typed) {
  typed.insert(typed.end(), keys.begin(), keys.end());
}

}  // namespace

// A failure leaves the object usable with no pads open; ready_ then keeps the destructor from
// giving back a subsystem it never got.
GamePads::GamePads() {
  ready_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  if (!ready_) std::fprintf(stderr, "snirkel: no game pads (%s)\n", SDL_GetError());
}

GamePads::~GamePads() {
  // Controllers are closed first, while the subsystem that owns them still runs.
  for (const Open& pad : open_) SDL_GameControllerClose(pad.controller);
  if (ready_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// The pointer leads into open_, so it holds only until a pad is added or removed.
GamePads::Open* GamePads::Find(SDL_JoystickID id) {
  const auto found =
      std::find_if(open_.begin(), open_.end(), [id](const Open& pad) { return pad.id == id; });
  return found == open_.end() ? nullptr : &*found;
}

// The state it comes in types nothing.
void GamePads::Add(int deviceIndex) {
  SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
  if (controller == nullptr) return;
  // The device index is just a place in SDL's present list and shifts as pads come and go; the
  // instance id stays with the pad, and later events name it.
  const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
  // SDL tells of the pads there at start-up too, which may already be open.
  if (Find(id) != nullptr) {
    // SDL counts opens of the same controller, so this gives back only the extra one and the pad
    // stays open.
    SDL_GameControllerClose(controller);
    return;
  }
  const PadState state = StateOf(controller);
  open_.push_back({id, controller, state});
  pads_.Update(id, state);
}

void GamePads::Remove(SDL_JoystickID id) {
  if (Open* pad = Find(id)) {
    // Closed before the erase, which would leave `pad` dangling.
    SDL_GameControllerClose(pad->controller);
    std::erase_if(open_, [id](const Open& open) { return open.id == id; });
  }
  pads_.Remove(id);
}

bool GamePads::Handle(const SDL_Event& event, std::vector<KeyText>& typed) {
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
      Add(event.cdevice.which);
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      Remove(event.cdevice.which);
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      Open* pad = Find(event.cbutton.which);
      const std::optional<PadButton> button = PadButtonOf(event.cbutton.button);
      // Still true: the event was a controller's, even if it types nothing.
      if (pad == nullptr || !button) return true;
      pad->state.Set(*button, event.cbutton.state == SDL_PRESSED);
      Append(pads_.Update(pad->id, pad->state), typed);
      return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
      Open* pad = Find(event.caxis.which);
      if (pad == nullptr) return true;
      if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) pad->state.stickX = event.caxis.value;
      if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) pad->state.stickY = event.caxis.value;
      Append(pads_.Update(pad->id, pad->state), typed);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace snirkel
