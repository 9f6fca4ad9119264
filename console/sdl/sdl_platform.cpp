#include "console/sdl/sdl_platform.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <ctime>

#include "console/console.h"
#include "console/sdl/event_wait.h"
#include "console/sdl/key_map.h"
#include "console/sdl/pacer.h"
#include "console/sdl/signals.h"
#include "console/sdl/tone_output.h"
#include "console/sdl/window_view.h"

namespace snirkel {
namespace {

// The platform looks in every millisecond of modelled time: often enough that a key is seen
// at once, rarely enough that the passes cost nearly nothing.
constexpr std::uint64_t kPassesPerService = 200;
constexpr std::int64_t kNanosPerMilli = 1'000'000;
// Every wake-up costs tens of microseconds in SDL and the kernel, so the game runs up to this
// far ahead of real time (half a frame) and then sleeps it off in one go. An event still
// ends the sleep at once, and a change is shown as soon as it is drawn.
constexpr std::int64_t kSleepLeadNanos = 8 * kNanosPerMilli;

class SdlPlatform : public Platform {
 public:
  SdlPlatform(const SdlOptions& options, std::unique_ptr<WindowView> view)
      : options_(options),
        view_(std::move(view)),
        events_(view_->Window()),
        frameNanos_(view_->FrameNanos()) {
    SDL_StartTextInput();
    std::string reason;
    tone_ = ToneOutput::Open(reason);
    if (!tone_) std::fprintf(stderr, "snirkel: no sound (%s); playing silent\n", reason.c_str());
  }

  ~SdlPlatform() override {
    tone_.reset();
    view_.reset();
    SDL_Quit();
  }

  std::uint64_t Service(Console& console) override;
  double SecondsSinceMidnight(const Console&) override;
  void StartTune(const Tune& tune, const Console&) override {
    if (tone_) tone_->Start(tune);
  }
  void StopTune(const Console&) override {
    if (tone_) tone_->Stop();
  }
  void ReportError(const char* line) override { std::fprintf(stderr, "snirkel: %s\n", line); }

 private:
  // True when the event gave the game something to act on: a key or the end.
  bool Handle(const SDL_Event& event, Console& console);
  bool DrainEvents(Console& console);
  void PresentIfDue(Console& console, std::int64_t now);
  // Sleeps while taking events as they come; a key or the end cuts the sleep short.
  void SleepFor(Console& console, std::int64_t wait);

  SdlOptions options_;
  std::unique_ptr<WindowView> view_;
  EventWait events_;
  std::unique_ptr<ToneOutput> tone_;
  Pacer pacer_;
  std::int64_t frameNanos_;
  std::int64_t nextFrameNanos_ = 0;
  std::int64_t lastLookNanos_ = 0;
  std::uint64_t shownVersion_ = 0;
};

bool SdlPlatform::Handle(const SDL_Event& event, Console& console) {
  switch (event.type) {
    case SDL_QUIT:
      console.RequestQuit();
      return true;
    case SDL_KEYDOWN: {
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
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
          frameNanos_ = view_->FrameNanos();
          view_->Invalidate();
          nextFrameNanos_ = 0;
          return false;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
          view_->Invalidate();
          nextFrameNanos_ = 0;
          return false;
        default:
          return false;
      }
    default:
      return false;
  }
}

bool SdlPlatform::DrainEvents(Console& console) {
  bool acted = false;
  SDL_Event event;
  while (SDL_PollEvent(&event)) acted = Handle(event, console) || acted;
  return acted;
}

void SdlPlatform::PresentIfDue(Console& console, std::int64_t now) {
  const bool changed = console.screen.Version() != shownVersion_ || view_->Invalid();
  if (!changed || now < nextFrameNanos_) return;
  view_->Present(console.screen);
  events_.LookSoon();
  shownVersion_ = console.screen.Version();
  // On the display's beat while the screen keeps changing; at once after a quiet spell.
  nextFrameNanos_ =
      now - nextFrameNanos_ < frameNanos_ ? nextFrameNanos_ + frameNanos_ : now + frameNanos_;
}

void SdlPlatform::SleepFor(Console& console, std::int64_t wait) {
  // Less than half a millisecond is left to the next burst of passes.
  while (wait >= kNanosPerMilli / 2) {
    // A key or the end wakes the game at once; anything else only the wait.
    if (events_.Wait(wait) && DrainEvents(console)) return;
    if (PendingEndSignal()) return;
    lastLookNanos_ = SteadyNanos();
    wait = pacer_.WaitNanos(console.Passes(), lastLookNanos_);
  }
}

std::uint64_t SdlPlatform::Service(Console& console) {
  if (const int signal = PendingEndSignal()) {
    console.RequestQuit(128 + signal);
    return console.Passes() + kPassesPerService;
  }
  const std::int64_t now = SteadyNanos();
  PresentIfDue(console, now);
  const std::int64_t lead = options_.paced ? pacer_.WaitNanos(console.Passes(), now) : 0;
  if (lead >= kSleepLeadNanos) {
    SleepFor(console, lead);
  } else if (now - lastLookNanos_ >= kNanosPerMilli) {
    DrainEvents(console);
    lastLookNanos_ = now;
  }
  return console.Passes() + kPassesPerService;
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
  std::unique_ptr<WindowView> view = WindowView::Open(error);
  if (!view) {
    SDL_Quit();
    return nullptr;
  }
  return std::make_unique<SdlPlatform>(options, std::move(view));
}

}  // namespace snirkel
