#include "host/desktop/desktop_host.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>

#include "files/end_signal.h"
#include "files/numbered_file.h"
#include "host/desktop/display_loss.h"
#include "host/desktop/event_wait.h"
#include "host/desktop/game_pads.h"
#include "host/desktop/key_map.h"
#include "host/desktop/signals.h"
#include "host/desktop/tone_output.h"
#include "host/desktop/window_state.h"
#include "host/desktop/window_view.h"
#include "host/steady_clock.h"
#include "picture/screenshot.h"

namespace snirkel {
namespace {

constexpr std::int64_t kNanosPerMilli = 1'000'000;
// Two presents this close show no more than one would; the second waits.
constexpr int kPresentsPerFrame = 8;
// SDL hands some input on only a while after the X server told it (an input method's text,
// a focus change it holds back): after each wake-up by the server, it is asked again after
// these delays.
constexpr std::array<std::int64_t, 3> kFollowUpNanos = {20 * kNanosPerMilli, 100 * kNanosPerMilli,
                                                        300 * kNanosPerMilli};
constexpr const char* kTitle = "Snirkel";
constexpr const char* kPausedTitle = "Snirkel - paused";

class SdlDesktopHost : public DesktopHost {
 public:
  SdlDesktopHost(const DesktopOptions& options, std::unique_ptr<WindowView> view,
                 std::optional<WindowPlace> remembered)
      : options_(options),
        view_(std::move(view)),
        events_(view_->Window()),
        pads_(std::make_unique<GamePads>()),
        remembered_(remembered),
        frameNanos_(view_->FrameNanos()) {
    SDL_StartTextInput();
    OnDisplayLoss([this] { RememberPlace(); });
    std::string reason;
    if (options.fullscreen && !view_->ToggleFullscreen(reason)) {
      std::fprintf(stderr, "snirkel: cannot go fullscreen: %s\n", reason.c_str());
    }
    if (options.sound) tone_ = std::make_unique<ToneOutput>();
  }

  ~SdlDesktopHost() override {
    RememberPlace();
    tone_.reset();
    pads_.reset();
    view_.reset();
    // A speaker still held by a stalled server keeps SDL's audio: the rest is shut down.
    if (ToneOutput::AudioLeftOpen()) {
      SDL_QuitSubSystem(SDL_INIT_EVERYTHING & ~SDL_INIT_AUDIO);
    } else {
      SDL_Quit();
    }
  }

  double SecondsSinceMidnight(const Console&) override;
  void StartTune(const Tune& tune, const Console&) override {
    if (tone_) tone_->Start(tune);
  }
  void StopTune(const Console&) override {
    if (tone_) tone_->Stop();
  }
  void ReportError(const char* line) override { std::fprintf(stderr, "snirkel: %s\n", line); }

  std::int64_t Nanos() override { return options_.paced ? SteadyNanos() : modelledNanos_; }
  bool Wait(std::optional<std::int64_t> untilNanos, std::vector<HostEvent>& out) override;
  void Playing(bool inPlay) override { inPlay_ = inPlay; }
  void Show(Screen& screen) override { screen_ = &screen; }

 private:
  // Takes every event SDL holds; gives how many there were.
  int Drain(std::vector<HostEvent>& out);
  // The same when the wait said input may have come.
  void DrainLooked(std::vector<HostEvent>& out);
  // The one place where SDL's events become the machine's: keys, the end, pause and resume.
  void Handle(const SDL_Event& event, std::vector<HostEvent>& out);
  void HandleWindowKey(WindowKey key);
  void SetPaused(bool paused, std::vector<HostEvent>& out);
  // How long until a waiting present may go: 0 now, nothing when none waits.
  std::optional<std::int64_t> PresentDueIn(std::int64_t now) const;
  void PresentIfDue(std::int64_t now);
  // When SDL must next be asked again after the last events, if at all.
  std::optional<std::int64_t> FollowUpAt() const;
  std::int64_t PadsDueAt() const { return padsLookedNanos_ + pads_->LookEveryNanos(); }
  void RememberPlace();

  DesktopOptions options_;
  std::unique_ptr<WindowView> view_;
  EventWait events_;
  std::unique_ptr<GamePads> pads_;
  std::vector<KeyText> padKeys_;
  std::int64_t padsLookedNanos_ = 0;
  std::unique_ptr<ToneOutput> tone_;
  std::optional<WindowPlace> remembered_;
  Screen* screen_ = nullptr;
  std::int64_t frameNanos_;
  std::int64_t lastPresentNanos_ = -1'000'000'000;
  std::uint64_t shownVersion_ = 0;
  // After a present, and at the start: events may wait where the socket does not show them.
  bool lookSoon_ = true;
  std::int64_t lastEventsNanos_ = 0;
  std::size_t followUps_ = kFollowUpNanos.size();
  std::int64_t modelledNanos_ = 0;
  bool paused_ = false;
  bool inPlay_ = false;
};

bool SdlDesktopHost::Wait(std::optional<std::int64_t> untilNanos, std::vector<HostEvent>& out) {
  std::int64_t now = SteadyNanos();
  PresentIfDue(now);
  if (lookSoon_) {
    lookSoon_ = false;
    if (events_.HeldBack()) Drain(out);
  }
  if (out.empty()) {
    // When to be up again, at the latest.
    std::optional<std::int64_t> wake;
    if (untilNanos) wake = options_.paced ? *untilNanos : now;
    const auto sooner = [&](std::optional<std::int64_t> at) {
      if (at) wake = wake ? std::min(*wake, *at) : *at;
    };
    if (const std::optional<std::int64_t> present = PresentDueIn(now)) sooner(now + *present);
    sooner(FollowUpAt());
    // The pads are looked at on a wake-up that comes anyway, if one comes in time.
    if (!wake || *wake > PadsDueAt() + pads_->LookEveryNanos()) sooner(PadsDueAt());
    if (tone_ && inPlay_) tone_->Expect();
    const bool look = events_.Wait(wake ? std::optional(*wake - now) : std::nullopt);
    now = SteadyNanos();
    if (const std::optional<std::int64_t> followUp = FollowUpAt(); followUp && now >= *followUp) {
      ++followUps_;
      Drain(out);
    } else if (look) {
      DrainLooked(out);
    } else if (now >= PadsDueAt()) {
      Drain(out);
    }
    PresentIfDue(now);
  }
  if (const int signal = PendingEndSignal()) {
    out.push_back({HostEvent::Kind::kEnd, {}, 128 + signal, Nanos(), std::nullopt});
  }
  if (!options_.paced && untilNanos) modelledNanos_ = std::max(modelledNanos_, *untilNanos);
  return true;
}

std::optional<std::int64_t> SdlDesktopHost::FollowUpAt() const {
  if (followUps_ >= kFollowUpNanos.size()) return std::nullopt;
  return lastEventsNanos_ + kFollowUpNanos[followUps_];
}

int SdlDesktopHost::Drain(std::vector<HostEvent>& out) {
  // Pumped once: every SDL_PollEvent would pump again, at a dozen system calls a time.
  SDL_PumpEvents();
  padsLookedNanos_ = SteadyNanos();
  int count = 0;
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
    Handle(event, out);
    ++count;
  }
  return count;
}

void SdlDesktopHost::DrainLooked(std::vector<HostEvent>& out) {
  // The server may have said something that SDL keeps back for now, even in a read that
  // handed other events on (a focus change soon after the window is shown comes with its
  // first window events), or a key's text is still to come: asked again either way.
  Drain(out);
  lastEventsNanos_ = SteadyNanos();
  followUps_ = 0;
}

void SdlDesktopHost::Handle(const SDL_Event& event, std::vector<HostEvent>& out) {
  const auto key = [&](KeyText text) {
    out.push_back({HostEvent::Kind::kKey, text, 0, Nanos(), std::nullopt});
  };
  const auto end = [&] { out.push_back({HostEvent::Kind::kEnd, {}, 0, Nanos(), std::nullopt}); };
  if (pads_->Handle(event, padKeys_)) {
    for (const KeyText& text : padKeys_) key(text);
    padKeys_.clear();
    return;
  }
  switch (event.type) {
    case SDL_QUIT:
      end();
      return;
    case SDL_KEYDOWN: {
      const WindowKey own = WindowKeyFor(event.key.keysym.sym, event.key.keysym.mod);
      if (own != WindowKey::kNone) {
        if (!event.key.repeat) HandleWindowKey(own);
        return;
      }
      const KeyText text = KeyFromKeyDown(event.key.keysym.sym, event.key.keysym.mod);
      // Else its text comes as an event of its own, which an input method may send later.
      if (!text.Empty()) key(text);
      return;
    }
    case SDL_TEXTINPUT:
      for (const KeyText& text : KeysFromText(event.text.text)) key(text);
      return;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          end();
          return;
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
          SetPaused(true, out);
          return;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          SetPaused(false, out);
          return;
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
          frameNanos_ = view_->FrameNanos();
          view_->Invalidate();
          return;
        case SDL_WINDOWEVENT_RESTORED:
          SetPaused(false, out);
          view_->Invalidate();
          return;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          view_->Invalidate();
          return;
        default:
          return;
      }
    default:
      return;
  }
}

void SdlDesktopHost::HandleWindowKey(WindowKey key) {
  std::string error;
  switch (key) {
    case WindowKey::kToggleFullscreen:
      if (!view_->ToggleFullscreen(error)) {
        std::fprintf(stderr, "snirkel: cannot toggle fullscreen: %s\n", error.c_str());
      }
      return;
    case WindowKey::kScreenshot: {
      const std::string folder = ScreenshotFolder(&std::getenv, options_.stateFolder);
      if (folder.empty()) {
        std::fprintf(stderr, "snirkel: no folder to save a screenshot in\n");
        return;
      }
      const std::optional<std::string> path =
          SaveScreenshot(*screen_, folder, std::time(nullptr), error);
      if (path) {
        std::fprintf(stderr, "snirkel: screenshot saved to %s\n", path->c_str());
      } else {
        std::fprintf(stderr, "snirkel: cannot save a screenshot: %s\n", error.c_str());
      }
      return;
    }
    case WindowKey::kNone:
      return;
  }
}

void SdlDesktopHost::SetPaused(bool paused, std::vector<HostEvent>& out) {
  if (paused == paused_) return;
  paused_ = paused;
  SDL_SetWindowTitle(view_->Window(), paused ? kPausedTitle : kTitle);
  if (tone_) tone_->Hold(paused);
  out.push_back(
      {paused ? HostEvent::Kind::kPause : HostEvent::Kind::kResume, {}, 0, Nanos(), std::nullopt});
}

std::optional<std::int64_t> SdlDesktopHost::PresentDueIn(std::int64_t now) const {
  if (screen_ == nullptr || (screen_->Version() == shownVersion_ && !view_->Invalid())) {
    return std::nullopt;
  }
  return std::max<std::int64_t>(0, lastPresentNanos_ + frameNanos_ / kPresentsPerFrame - now);
}

void SdlDesktopHost::PresentIfDue(std::int64_t now) {
  if (PresentDueIn(now) != 0) return;
  view_->Present(*screen_);
  lookSoon_ = true;
  shownVersion_ = screen_->Version();
  lastPresentNanos_ = now;
}

void SdlDesktopHost::RememberPlace() {
  if (options_.stateFolder.empty()) return;
  const WindowPlace place = view_->WindowedPlace();
  if (remembered_ && *remembered_ == place) return;
  std::string error;
  if (!SaveWindowPlace(options_.stateFolder, place, error)) {
    std::fprintf(stderr, "snirkel: cannot remember the window's place: %s\n", error.c_str());
  }
}

double SdlDesktopHost::SecondsSinceMidnight(const Console&) {
  using namespace std::chrono;
  const system_clock::time_point now = system_clock::now();
  const auto whole = floor<seconds>(now);
  const std::time_t time = system_clock::to_time_t(whole);
  const std::tm local = LocalTime(time);
  const double fraction = duration<double>(now - whole).count();
  return (local.tm_hour * 60.0 + local.tm_min) * 60.0 + local.tm_sec + fraction;
}

}  // namespace

std::unique_ptr<DesktopHost> CreateDesktopHost(const DesktopOptions& options, std::string& error) {
  // SDL would turn the signals into a quit with exit code 0; ours keep their own code.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Windows: the window sized in the monitor's own pixels, each monitor its own, so that the
  // whole scales stay crisp rather than being stretched by the system (elsewhere ignored).
  SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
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
  WatchSessionEnd(view->Window());
  return std::make_unique<SdlDesktopHost>(options, std::move(view), remembered);
}

}  // namespace snirkel
