// The real program with game pads that a test plugs in, holds and pulls out: SDL's virtual
// joysticks, driven by the lines a test appends to a command file.
// Usage: snirkel_pad_probe STATE_FOLDER COMMAND_FILE REPORT_FILE
//   attach                 plugs in a new pad (the one the other commands then act on)
//   detach                 pulls it out
//   press|release BUTTON   SDL's name for a controller button: a, start, dpright, ...
//   axis AXIS VALUE        SDL's name for an axis (leftx, lefty) and its value
// Each command is held a while before the next, long enough for the program to see it.
// The report file says, a line each, what the program has been handed of what a test waits
// on: "focus gained", "focus lost", "pad added", "pad removed".
#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "files/dos_path.h"
#include "files/drive.h"
#include "game/checkpoint_file.h"
#include "host/desktop/desktop_host.h"
#include "host/session.h"

namespace {

int Fail(const std::string& line) {
  std::fprintf(stderr, "snirkel_pad_probe: %s\n", line.c_str());
  return 1;
}

class VirtualPads {
 public:
  ~VirtualPads() {
    while (!pads_.empty()) Detach();
  }

  void Run(const std::string& line) {
    std::istringstream words(line);
    std::string command, name;
    int value = 0;
    words >> command >> name >> value;
    if (command == "attach") return Attach();
    if (pads_.empty()) return Say("no pad for " + line);
    SDL_Joystick* pad = pads_.back();
    if (command == "detach") return Detach();
    if (command == "press" || command == "release") {
      const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(name.c_str());
      if (button == SDL_CONTROLLER_BUTTON_INVALID) return Say("no button " + name);
      SDL_JoystickSetVirtualButton(pad, button, command == "press" ? SDL_PRESSED : SDL_RELEASED);
      return;
    }
    if (command == "axis") {
      const SDL_GameControllerAxis axis = SDL_GameControllerGetAxisFromString(name.c_str());
      if (axis == SDL_CONTROLLER_AXIS_INVALID) return Say("no axis " + name);
      SDL_JoystickSetVirtualAxis(pad, axis, static_cast<Sint16>(value));
      return;
    }
    Say("no command " + line);
  }

 private:
  // Every button and axis of a controller, in SDL's own order: SDL lays the pad out so.
  void Attach() {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
    desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
    desc.name = "Snirkel test pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    SDL_Joystick* pad = index < 0 ? nullptr : SDL_JoystickOpen(index);
    if (pad == nullptr) return Say(std::string("cannot attach a pad: ") + SDL_GetError());
    pads_.push_back(pad);
  }

  void Detach() {
    SDL_Joystick* pad = pads_.back();
    pads_.pop_back();
    const int index = DeviceIndex(SDL_JoystickInstanceID(pad));
    SDL_JoystickClose(pad);
    if (index >= 0) SDL_JoystickDetachVirtual(index);
  }

  static int DeviceIndex(SDL_JoystickID id) {
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (SDL_JoystickGetDeviceInstanceID(i) == id) return i;
    }
    return -1;
  }

  static void Say(const std::string& line) {
    std::fprintf(stderr, "snirkel_pad_probe: %s\n", line.c_str());
  }

  std::vector<SDL_Joystick*> pads_;
};

// Tells the test what the program has taken of what it waits on: SDL hears pads only while
// a window of the program has the focus, and a pad plugged in counts once the program has
// opened it. A line is written once the program has taken from SDL's queue the event it
// tells of.
class Report : public snirkel::HostEvents {
 public:
  Report(snirkel::HostEvents& events, const std::string& path) : events_(events), out_(path) {
    SDL_AddEventWatch(Watch, this);
  }
  ~Report() override { SDL_DelEventWatch(Watch, this); }
  Report(const Report&) = delete;
  Report& operator=(const Report&) = delete;

  void Playing(bool inPlay) override { events_.Playing(inPlay); }
  bool Wait(std::optional<std::int64_t> untilNanos, std::vector<snirkel::HostEvent>& out) override {
    const bool more = events_.Wait(untilNanos, out);
    std::vector<const char*> queued;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      queued.swap(pending_);
    }
    // Taken only once SDL's queue is empty: a wake-up may not have looked at it at all.
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE) {
      const std::lock_guard<std::mutex> lock(mutex_);
      pending_.insert(pending_.begin(), queued.begin(), queued.end());
      return more;
    }
    for (const char* line : queued) out_ << line << std::endl;
    return more;
  }

 private:
  // Called as SDL queues an event, on whichever thread made it (a pad's on the commands').
  static int Watch(void* self, SDL_Event* event) {
    const char* line = nullptr;
    if (event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
      line = "focus gained";
    } else if (event->type == SDL_WINDOWEVENT &&
               event->window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
      line = "focus lost";
    } else if (event->type == SDL_CONTROLLERDEVICEADDED) {
      line = "pad added";
    } else if (event->type == SDL_CONTROLLERDEVICEREMOVED) {
      line = "pad removed";
    }
    if (line != nullptr) {
      Report& report = *static_cast<Report*>(self);
      const std::lock_guard<std::mutex> lock(report.mutex_);
      report.pending_.push_back(line);
    }
    return 1;
  }

  snirkel::HostEvents& events_;
  std::ofstream out_;
  std::mutex mutex_;
  std::vector<const char*> pending_;
};

constexpr std::chrono::milliseconds kCommandMillis{40};

// Follows the command file as the test writes it, a whole line at a time.
void FollowCommands(const std::string& path, VirtualPads& pads, const std::atomic<bool>& done) {
  std::ifstream in(path);
  std::string pending;
  while (!done) {
    char c;
    while (in.get(c)) {
      if (c != '\n') {
        pending += c;
        continue;
      }
      pads.Run(pending);
      pending.clear();
      // SDL reads a virtual pad when the program next looks at its events: a press and its
      // release in between would never have been.
      std::this_thread::sleep_for(kCommandMillis);
    }
    in.clear();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return Fail("usage: snirkel_pad_probe STATE_FOLDER COMMAND_FILE REPORT_FILE");
  std::string error;
  const std::string root = (std::filesystem::path(argv[1]) / "drive_c").string();
  if (!snirkel::PrepareDrive(root, error)) return Fail(error);
  const std::optional<std::string> checkpointPath =
      snirkel::MapDosPath(snirkel::kCheckpointDosPath, root);
  if (!checkpointPath) return Fail("cannot map the checkpoint file onto " + root);
  snirkel::DesktopOptions sdl;
  sdl.stateFolder = argv[1];
  sdl.sound = false;
  std::unique_ptr<snirkel::DesktopHost> host = snirkel::CreateDesktopHost(sdl, error);
  if (!host) return Fail(error);
  snirkel::Session session(*host, *checkpointPath);
  host->Show(session.console.screen);
  int exitCode = 0;
  {
    // Watching before the first command: a pad attached before it would go unreported.
    Report report(*host, argv[3]);
    VirtualPads pads;
    std::atomic<bool> done = false;
    std::thread commands(FollowCommands, std::string(argv[2]), std::ref(pads), std::cref(done));
    snirkel::HostLoop(session, *host, report).Run();
    exitCode = session.ExitCode();
    done = true;
    commands.join();
  }
  return exitCode;
}
