#include "console/sdl/sdl_platform.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>

#include "console/console.h"
#include "console/sdl/event_wait.h"
#include "console/sdl/key_map.h"
#include "console/sdl/pacer.h"
#include "console/sdl/screenshot.h"
#include "console/sdl/signals.h"
#include "console/sdl/step_rhythm.h"
#include "console/sdl/tone_output.h"
#include "console/sdl/window_state.h"
#include "console/sdl/window_view.h"

namespace snirkel {
namespace {

constexpr std::int64_t kNanosPerMilli = 1'000'000;
// The platform looks at the clock every millisecond of modelled time, and at the events
// every millisecond of real time: a key is seen at once, and the looks cost nearly nothing.
constexpr std::uint64_t kPassesPerLook = 200;
constexpr std::int64_t kLookEveryNanos = kNanosPerMilli;
// With no step to aim at, the game runs this far ahead of real time and then sleeps it
// off in one go, to save wake-ups; nothing it does then is bound to real time.
constexpr std::int64_t kIdleLeadNanos = 8 * kNanosPerMilli;
// Soon after a change, while a rhythm of steps may be forming, it stays closer.
constexpr std::int64_t kNearLeadNanos = kNanosPerMilli;
constexpr std::uint64_t kNearPasses = 40'000;
// A step is let run this close to its real time, or later: a timer wakes a little late.
constexpr std::int64_t kStepSlackNanos = 20'000;
// Steps further ahead than this are not waited for (the slowest speed steps every 100 ms).
constexpr std::int64_t kMaxStepWaitNanos = 250'000'000;
// Passes kept in hand before a step, to take keys that come while waiting for it.
constexpr std::uint64_t kKeyPasses = 64;
// Two presents this close show no more than one would; the second waits.
constexpr int kPresentsPerFrame = 8;
// While paused the events are looked at this often besides when they come: SDL hands a
// focus change on only some time after the X server tells it.
constexpr std::int64_t kPausedLookNanos = 100 * kNanosPerMilli;
constexpr const char* kTitle = "Snirkel";
constexpr const char* kPausedTitle = "Snirkel - paused";

class SdlPlatform : public Platform {
 public:
  SdlPlatform(const SdlOptions& options, std::unique_ptr<WindowView> view,
              std::optional<WindowPlace> remembered)
      : options_(options),
        view_(std::move(view)),
        events_(view_->Window()),
        remembered_(remembered),
        frameNanos_(view_->FrameNanos()) {
    SDL_StartTextInput();
    std::string reason;
    if (options.fullscreen && !view_->ToggleFullscreen(reason)) {
      std::fprintf(stderr, "snirkel: cannot go fullscreen: %s\n", reason.c_str());
    }
    if (!options.sound) return;
    tone_ = ToneOutput::Open(reason);
    if (!tone_) std::fprintf(stderr, "snirkel: no sound (%s); playing silent\n", reason.c_str());
  }

  ~SdlPlatform() override {
    RememberPlace();
    tone_.reset();
    view_.reset();
    SDL_Quit();
  }

  std::uint64_t Service(Console& console) override {
    // Called at every pass, so that the pass of every change is known exactly: the cheap
    // part comes first.
    const std::uint64_t pass = console.Passes();
    const bool changed = console.screen.Version() != seenVersion_;
    if (changed) {
      seenVersion_ = console.screen.Version();
      rhythm_.Changed(pass - 1);  // drawn after the previous pass's poll
      lastChangePass_ = pass - 1;
    }
    const std::optional<std::uint64_t> step =
        options_.paced ? rhythm_.NextStep(pass) : std::nullopt;
    const bool nearStep = step && pass + kKeyPasses >= *step;
    if (changed || nearStep || pass >= nextLookPass_) Look(console, pass, step, nearStep);
    return NextService(console, pass, step);
  }

  double SecondsSinceMidnight(const Console&) override;
  void StartTune(const Tune& tune, const Console&) override {
    if (tone_) tone_->Start(tune);
  }
  void StopTune(const Console&) override {
    if (tone_) tone_->Stop();
  }
  void ReportError(const char* line) override { std::fprintf(stderr, "snirkel: %s\n", line); }

 private:
  void Look(Console& console, std::uint64_t pass, std::optional<std::uint64_t> step, bool nearStep);
  // The pass of the next call. Every pass while the exact pass of a change matters: while
  // a rhythm is being learnt, around an expected step, and while keys wait (a key's change
  // comes in the pass that takes it).
  std::uint64_t NextService(const Console& console, std::uint64_t pass,
                            std::optional<std::uint64_t> step) const {
    if (!options_.paced) return nextLookPass_;
    if (console.keys.Count() > 0) return pass + 1;
    if (!step) return pass - lastChangePass_ < kNearPasses ? pass + 1 : nextLookPass_;
    return std::max(pass + 1, std::min(nextLookPass_, *step - kKeyPasses));
  }
  // True when the event gave the game something to act on: a key or the end.
  bool Handle(const SDL_Event& event, Console& console);
  void HandlePlatformKey(PlatformKey key, const Console& console);
  void SetPaused(bool paused);
  bool DrainEvents(Console& console);
  bool Ending(const Console& console) const {
    return console.QuitRequested() || PendingEndSignal() != 0;
  }
  // How long until a waiting present may go: 0 now, -1 when none waits.
  std::int64_t PresentDueIn(const Console& console, std::int64_t now) const;
  void PresentIfDue(Console& console, std::int64_t now);
  // Sleeps at most `nanos`, less when input may have come or a present is due; gives what
  // the events gave, and presents.
  bool Nap(Console& console, std::int64_t nanos);
  // The passes have run ahead of real time: sleeps that off. A key or the end cuts it short.
  void SleepOffLead(Console& console);
  // Sleeps until pass `step` is due in real time, taking keys on the way while passes are
  // left before it.
  void WaitForStep(Console& console, std::uint64_t pass, std::uint64_t step);
  // While the window is away, the machine stands still.
  void StayPaused(Console& console);
  void RememberPlace();

  SdlOptions options_;
  std::unique_ptr<WindowView> view_;
  EventWait events_;
  std::unique_ptr<ToneOutput> tone_;
  std::optional<WindowPlace> remembered_;
  Pacer pacer_;
  StepRhythm rhythm_;
  std::int64_t frameNanos_;
  std::int64_t lastPresentNanos_ = -1'000'000'000;
  std::int64_t lastLookNanos_ = 0;
  std::uint64_t nextLookPass_ = 0;
  std::uint64_t seenVersion_ = 0;
  std::uint64_t shownVersion_ = 0;
  std::uint64_t lastChangePass_ = 0;
  bool paused_ = false;
};

void SdlPlatform::Look(Console& console, std::uint64_t pass, std::optional<std::uint64_t> step,
                       bool nearStep) {
  nextLookPass_ = pass + kPassesPerLook;
  std::int64_t now = SteadyNanos();
  if (now - lastLookNanos_ >= kLookEveryNanos) {
    DrainEvents(console);
    lastLookNanos_ = now;
  }
  if (paused_) {
    StayPaused(console);
    now = SteadyNanos();
  }
  if (const int signal = PendingEndSignal()) console.RequestQuit(128 + signal);
  if (console.QuitRequested()) return;
  PresentIfDue(console, now);
  if (!options_.paced) return;
  const std::int64_t lead = pacer_.AheadNanos(pass, now);
  if (step) {
    const auto stepLead = lead + static_cast<std::int64_t>(*step - pass) * Pacer::kNanosPerPass;
    if (stepLead <= kMaxStepWaitNanos) {
      // Between steps nothing the game does is bound to real time, so it runs ahead to
      // just before the next step and waits there.
      if (nearStep) WaitForStep(console, pass, *step);
      return;
    }
  }
  const bool near = pass - lastChangePass_ < kNearPasses;
  if (lead >= (near ? kNearLeadNanos : kIdleLeadNanos)) SleepOffLead(console);
}

bool SdlPlatform::Handle(const SDL_Event& event, Console& console) {
  switch (event.type) {
    case SDL_QUIT:
      console.RequestQuit();
      return true;
    case SDL_KEYDOWN: {
      const PlatformKey own = PlatformKeyFor(event.key.keysym.sym, event.key.keysym.mod);
      if (own != PlatformKey::kNone) {
        if (!event.key.repeat) HandlePlatformKey(own, console);
        return false;
      }
      const KeyText key = KeyFromKeyDown(event.key.keysym.sym, event.key.keysym.mod);
      if (key.Empty()) return false;
      console.keys.Push(key);  // a full buffer drops the key, as a PC's does
      return true;
    }
    case SDL_TEXTINPUT: {
      const std::vector<KeyText> typed = KeysFromText(event.text.text);
      for (const KeyText& key : typed) console.keys.Push(key);
      return !typed.empty();
    }
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          console.RequestQuit();
          return true;
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
          SetPaused(true);
          return true;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          SetPaused(false);
          return true;
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
          frameNanos_ = view_->FrameNanos();
          view_->Invalidate();
          return false;
        case SDL_WINDOWEVENT_RESTORED:
          SetPaused(false);
          view_->Invalidate();
          return true;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          view_->Invalidate();
          return false;
        default:
          return false;
      }
    default:
      return false;
  }
}

void SdlPlatform::HandlePlatformKey(PlatformKey key, const Console& console) {
  std::string error;
  switch (key) {
    case PlatformKey::kToggleFullscreen:
      if (!view_->ToggleFullscreen(error)) {
        std::fprintf(stderr, "snirkel: cannot toggle fullscreen: %s\n", error.c_str());
      }
      return;
    case PlatformKey::kScreenshot: {
      const std::string folder = ScreenshotFolder(&std::getenv, options_.stateFolder);
      if (folder.empty()) {
        std::fprintf(stderr, "snirkel: no folder to save a screenshot in\n");
        return;
      }
      const std::optional<std::string> path =
          SaveScreenshot(console.screen, folder, std::time(nullptr), error);
      if (path) {
        std::fprintf(stderr, "snirkel: screenshot saved to %s\n", path->c_str());
      } else {
        std::fprintf(stderr, "snirkel: cannot save a screenshot: %s\n", error.c_str());
      }
      return;
    }
    case PlatformKey::kNone:
      return;
  }
}

void SdlPlatform::SetPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  SDL_SetWindowTitle(view_->Window(), paused ? kPausedTitle : kTitle);
  if (tone_) tone_->Hold(paused);
}

bool SdlPlatform::DrainEvents(Console& console) {
  bool acted = false;
  SDL_Event event;
  while (SDL_PollEvent(&event)) acted = Handle(event, console) || acted;
  return acted;
}

std::int64_t SdlPlatform::PresentDueIn(const Console& console, std::int64_t now) const {
  if (console.screen.Version() == shownVersion_ && !view_->Invalid()) return -1;
  return std::max<std::int64_t>(0, lastPresentNanos_ + frameNanos_ / kPresentsPerFrame - now);
}

void SdlPlatform::PresentIfDue(Console& console, std::int64_t now) {
  if (PresentDueIn(console, now) != 0) return;
  view_->Present(console.screen);
  events_.LookSoon();
  shownVersion_ = console.screen.Version();
  lastPresentNanos_ = now;
}

bool SdlPlatform::Nap(Console& console, std::int64_t nanos) {
  const std::int64_t present = PresentDueIn(console, SteadyNanos());
  if (present >= 0) nanos = std::min(nanos, present);
  const bool acted = events_.Wait(nanos) && DrainEvents(console);
  const std::int64_t now = SteadyNanos();
  lastLookNanos_ = now;
  PresentIfDue(console, now);
  return acted;
}

void SdlPlatform::SleepOffLead(Console& console) {
  std::int64_t wait = pacer_.WaitNanos(console.Passes(), SteadyNanos());
  // Less than half a millisecond is left to the next burst of passes.
  while (wait >= kNanosPerMilli / 2) {
    if (Nap(console, wait) || Ending(console) || paused_) return;
    wait = pacer_.WaitNanos(console.Passes(), SteadyNanos());
  }
}

void SdlPlatform::WaitForStep(Console& console, std::uint64_t pass, std::uint64_t step) {
  const auto passesLeft = static_cast<std::int64_t>(step - pass);
  for (;;) {
    // Keys waiting are taken one a pass, as they would be in real time.
    if (pass < step && console.keys.Count() > 0) return;
    const std::int64_t wait =
        pacer_.AheadNanos(pass, SteadyNanos()) + passesLeft * Pacer::kNanosPerPass;
    if (wait <= kStepSlackNanos) return;
    Nap(console, wait);
    if (Ending(console)) return;
    if (paused_) StayPaused(console);
  }
}

void SdlPlatform::StayPaused(Console& console) {
  while (paused_ && !Ending(console)) Nap(console, kPausedLookNanos);
  // Goes on where it stopped: the time away is not made up.
  pacer_.Rebase();
}

void SdlPlatform::RememberPlace() {
  if (options_.stateFolder.empty()) return;
  const WindowPlace place = view_->WindowedPlace();
  if (remembered_ && *remembered_ == place) return;
  std::string error;
  if (!SaveWindowPlace(options_.stateFolder, place, error)) {
    std::fprintf(stderr, "snirkel: cannot remember the window's place: %s\n", error.c_str());
  }
}

double SdlPlatform::SecondsSinceMidnight(const Console&) {
  using namespace std::chrono;
  const system_clock::time_point now = system_clock::now();
  const auto whole = floor<seconds>(now);
  const std::time_t time = system_clock::to_time_t(whole);
  std::tm local{};
  localtime_r(&time, &local);
  const double fraction = duration<double>(now - whole).count();
  return (local.tm_hour * 60.0 + local.tm_min) * 60.0 + local.tm_sec + fraction;
}

}  // namespace

std::unique_ptr<Platform> CreateSdlPlatform(const SdlOptions& options, std::string& error) {
  // SDL would turn the signals into a quit with exit code 0; ours keep their own code.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  CatchEndSignals();
  const std::optional<WindowPlace> remembered =
      options.stateFolder.empty() ? std::nullopt : LoadWindowPlace(options.stateFolder);
  std::optional<WindowPlace> place = remembered;
  if (options.scale) {
    // Where the window goes is still remembered, or left to the window manager.
    place = place.value_or(WindowPlace{1, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED});
    place->scale = *options.scale;
  }
  std::unique_ptr<WindowView> view = WindowView::Open(place, error);
  if (!view) {
    SDL_Quit();
    return nullptr;
  }
  return std::make_unique<SdlPlatform>(options, std::move(view), remembered);
}

}  // namespace snirkel
