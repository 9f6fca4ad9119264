#include "host/desktop/tone_output.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <limits>
#include <mutex>
#include <string>
#include <thread>

#include "host/desktop/pulse_tone.h"
#include "host/desktop/square_wave.h"
#include "host/desktop/tone_requests.h"
#include "host/steady_clock.h"

namespace snirkel {
namespace {

constexpr int kSampleRate = 48000;
// 8 ms: a tone is taken within that of being asked for, and the server queues about as much
// again, so it sounds within 20 ms of its step. Measured on a real PulseAudio: 512 samples
// gave up to 22.7 ms; 256 kept the time but underran on a busy machine (a tone broken
// off and started again) and doubled the server's work.
constexpr Uint16 kBufferSamples = 384;
// PipeWire runs the callback in its graph's cycle, whose length is the buffer rounded down
// to a power of two: 384 samples ran in cycles of 256 with the rest queued, a tone up to
// 21 ms late. A buffer of one cycle queues nothing. Cycles of 256 (5 ms) underran on two
// busy cores, a tone broken off and started again; 512 kept every tone whole there, and
// 1024 sounded them so late that the next step's stop cut them short. This is the driver a
// player names: the program's own way to PipeWire is its PulseAudio server.
constexpr Uint16 kPipeWireBufferSamples = 512;
// SDL's ALSA driver keeps two buffers queued, and ALSA's plugin for PulseAudio as many
// again: 384 samples sounded 23 to 33 ms after the step there, 256 (5 ms) 21 to 23. 192
// kept within 18 ms alone but broke tones off on a busy machine of two cores; a click is
// worse than a few milliseconds.
constexpr Uint16 kAlsaBufferSamples = 256;
// How often an open device is looked at for being lost. Its own audio thread wakes a
// hundred times as often, so this costs nothing that matters.
constexpr std::int64_t kLookNanos = 1'000'000'000;
// How long the game's thread waits for the speaker's to end: a server that holds it longer
// is not waited for.
constexpr auto kEndPatience = std::chrono::milliseconds(500);
constexpr std::int64_t kLongAgo = std::numeric_limits<std::int64_t>::min() / 2;

std::atomic<bool> audioLeftOpen{false};

std::string Gone(const std::string& why) {
  return "snirkel: the sound device is gone (" + why + "); playing silent until it is back\n";
}

// Said with the lock let go: a terminal or pipe that blocks the write never holds the game.
void Say(std::unique_lock<std::mutex>& lock, const std::string& line) {
  lock.unlock();
  std::fputs(line.c_str(), stderr);
  lock.lock();
}

std::chrono::steady_clock::time_point At(std::int64_t nanos) {
  return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(nanos));
}

}  // namespace

struct ToneOutput::Speaker {
  explicit Speaker(Timing t) : timing(t), wave(kSampleRate), pulse(requests, lastSoundNanos) {}

  // The speaker's thread: owns the device from opening to closing.
  void Run();
  // Opens the device: the sound server's own stream where one answers, else SDL's audio
  // (brought up if it is down); false with the reasons.
  bool Open(std::string& reason);
  bool OpenSdl(std::string& reason);
  void Close(bool audioToo);
  bool IsOpen() const { return device != 0 || onPulse; }
  // Why an open device is lost, or empty while it works.
  std::string Lost(std::int64_t now);
  // Tones may come from now on; wakes the thread if it sleeps for good.
  void Need(std::int64_t now);
  static void Callback(void* self, Uint8* stream, int bytes);

  const Timing timing;
  ToneRequests requests;
  // The callback's alone; a device's callbacks end before the next device's begin.
  SquareWave wave;
  std::atomic<std::int64_t> lastCallbackNanos{kLongAgo};
  std::atomic<std::int64_t> lastSoundNanos{kLongAgo};
  std::atomic<bool> open{false};
  // After what it uses.
  PulseTone pulse;

  std::mutex mutex;
  std::condition_variable wake;
  std::int64_t neededNanos = SteadyNanos();  // the start counts: the device opens at once
  bool sleepsForGood = false;
  bool quit = false;
  bool ended = false;
  std::condition_variable endedWake;

  // The thread's own.
  SDL_AudioDeviceID device = 0;
  bool audioUp = false;
  bool onPulse = false;
};

bool ToneOutput::Speaker::Open(std::string& reason) {
  QuietSoundLibraries();
  // A driver the user names is always the one. Otherwise the server's own stream, which
  // wakes nothing between tones, where PulseAudio or PipeWire's PulseAudio server answers;
  // SDL's drivers where neither does. Each try begins from the first again, so a server
  // that comes late is found.
  const char* named = SDL_getenv("SDL_AUDIODRIVER");
  const bool choose = named == nullptr || *named == '\0';
  std::string server;
  if (choose && pulse.Connect(server)) {
    onPulse = true;
    return true;
  }
  if (OpenSdl(reason)) return true;
  if (!server.empty()) reason = "PulseAudio: " + server + "; " + reason;
  return false;
}

bool ToneOutput::Speaker::OpenSdl(std::string& reason) {
  if (!audioUp) {
    // SDL_AudioInit rather than SDL_InitSubSystem: it touches none of the state the game's
    // thread shares with SDL's other parts.
    // Where PipeWire runs, its own driver, which SDL would not choose before PulseAudio's:
    // through PipeWire's PulseAudio server a stream of SDL's sounds about 12 ms later
    // (measured: 26 ms after the step against 14). Without PipeWire that fails at once and
    // SDL chooses as ever; a driver the user names is always the one.
    const char* named = SDL_getenv("SDL_AUDIODRIVER");
    const bool choose = named == nullptr || *named == '\0';
    if (!(choose && SDL_AudioInit("pipewire") == 0) && SDL_AudioInit(nullptr) != 0) {
      reason = SDL_GetError();
      return false;
    }
    audioUp = true;
  }
  SDL_AudioSpec wanted{};
  wanted.freq = kSampleRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  const char* driver = SDL_GetCurrentAudioDriver();
  const auto on = [driver](const char* name) { return driver && SDL_strcmp(driver, name) == 0; };
  wanted.samples = on("pipewire") ? kPipeWireBufferSamples
                   : on("alsa")   ? kAlsaBufferSamples
                                  : kBufferSamples;
  wanted.callback = &Speaker::Callback;
  wanted.userdata = this;
  // No changes allowed: SDL converts to whatever the device really takes.
  device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
  if (device == 0) {
    reason = SDL_GetError();
    // The next try chooses the driver anew: the one that failed is not kept.
    SDL_AudioQuit();
    audioUp = false;
    return false;
  }
  lastCallbackNanos.store(SteadyNanos());
  SDL_PauseAudioDevice(device, 0);
  return true;
}

void ToneOutput::Speaker::Close(bool audioToo) {
  if (onPulse) pulse.Disconnect();
  onPulse = false;
  if (device != 0) SDL_CloseAudioDevice(device);
  device = 0;
  // A lost device is opened again on the same driver: each opening makes its own connection
  // to the server, and unloading the driver's libraries in play is work the game can do
  // without.
  if (audioToo && audioUp) {
    SDL_AudioQuit();
    audioUp = false;
  }
}

std::string ToneOutput::Speaker::Lost(std::int64_t now) {
  if (onPulse) return pulse.Lost(now, timing.stalledNanos);
  if (SDL_GetAudioDeviceStatus(device) == SDL_AUDIO_STOPPED) return "the server let it go";
  if (now - lastCallbackNanos.load() > timing.stalledNanos)
    return "it has stopped asking for sound";
  return {};
}

void ToneOutput::Speaker::Run() {
  std::unique_lock lock(mutex);
  bool everOpened = false;
  bool saidSilent = false;
  std::int64_t retryAt = kLongAgo;
  while (!quit) {
    const std::int64_t now = SteadyNanos();
    const std::int64_t quietFrom = std::max(neededNanos, lastSoundNanos.load());
    const bool wanted = now - quietFrom < timing.quietNanos;
    if (IsOpen()) {
      lock.unlock();
      const std::string lost = Lost(now);
      lock.lock();
      if (!lost.empty() || !wanted) {
        lock.unlock();
        // A quiet spell lets go of the driver too: SDL's ALSA driver looks for new devices
        // ten times a second while it is loaded.
        Close(lost.empty());
        lock.lock();
        open.store(false);
        if (!lost.empty()) {
          saidSilent = true;
          retryAt = now + timing.retryNanos;
          Say(lock, Gone(lost));
        }
        continue;
      }
      wake.wait_until(lock, At(std::min(now + kLookNanos, quietFrom + timing.quietNanos)));
      continue;
    }
    if (wanted && now >= retryAt) {
      lock.unlock();
      std::string reason;
      const bool opened = Open(reason);
      lock.lock();
      if (opened) {
        open.store(true);
        const bool back = saidSilent;
        saidSilent = false;
        everOpened = true;
        if (back) Say(lock, "snirkel: sound is back\n");
      } else {
        const bool say = !saidSilent;
        saidSilent = true;
        retryAt = SteadyNanos() + timing.retryNanos;
        if (say) {
          Say(lock,
              everOpened ? Gone(reason) : "snirkel: no sound (" + reason + "); playing silent\n");
        }
      }
      continue;
    }
    if (wanted) {
      wake.wait_until(lock, At(retryAt));
    } else {
      // Nothing may come until the game asks: no wake-ups at all.
      sleepsForGood = true;
      wake.wait(lock);
      sleepsForGood = false;
    }
  }
  lock.unlock();
  Close(true);
  // SDL keeps its errors in storage of this thread's that only its own threads free.
  SDL_TLSCleanup();
  lock.lock();
  open.store(false);
  ended = true;
  endedWake.notify_all();
}

void ToneOutput::Speaker::Need(std::int64_t now) {
  const std::lock_guard lock(mutex);
  neededNanos = now;
  if (sleepsForGood) wake.notify_one();
}

void ToneOutput::Speaker::Callback(void* self, Uint8* stream, int bytes) {
  Speaker& speaker = *static_cast<Speaker*>(self);
  const std::int64_t now = SteadyNanos();
  speaker.lastCallbackNanos.store(now, std::memory_order_relaxed);
  speaker.requests.TakeInto(speaker.wave, now);
  speaker.wave.Render(reinterpret_cast<std::int16_t*>(stream),
                      bytes / static_cast<int>(sizeof(std::int16_t)));
  if (!speaker.wave.Silent()) speaker.lastSoundNanos.store(now, std::memory_order_relaxed);
}

ToneOutput::ToneOutput(Timing timing) : speaker_(std::make_shared<Speaker>(timing)) {
  // The thread holds the speaker too: one left to end on its own keeps what it uses.
  thread_ = std::thread([speaker = speaker_] { speaker->Run(); });
}

ToneOutput::~ToneOutput() {
  std::unique_lock lock(speaker_->mutex);
  speaker_->quit = true;
  speaker_->wake.notify_one();
  if (speaker_->endedWake.wait_for(lock, kEndPatience, [&] { return speaker_->ended; })) {
    lock.unlock();
    thread_.join();
    return;
  }
  audioLeftOpen.store(true);
  thread_.detach();
}

void ToneOutput::Start(const Tune& tune) {
  Tune incoming = tune;  // copied here, not under the lock
  const std::int64_t now = SteadyNanos();
  double seconds = 0;
  for (const ToneSegment& segment : tune) seconds += segment.seconds;
  toneEndsNanos_ = now + static_cast<std::int64_t>(seconds * 1e9);
  speaker_->requests.Start(incoming, now);
  speaker_->pulse.Kick();
  speaker_->Need(now);
  // `incoming` now holds a tune that no longer plays and is freed out here.
}

void ToneOutput::Stop() {
  speaker_->requests.Stop();
  // The game stops the tone at every step: the stream's thread is woken only while one may
  // sound.
  if (SteadyNanos() < toneEndsNanos_) speaker_->pulse.Kick();
  toneEndsNanos_ = std::numeric_limits<std::int64_t>::min();
}

void ToneOutput::Hold(bool held) {
  speaker_->requests.Hold(held);
  speaker_->pulse.Kick();
  speaker_->Need(SteadyNanos());
}

void ToneOutput::Expect() {
  speaker_->Need(SteadyNanos());
}

bool ToneOutput::DeviceOpen() const {
  return speaker_->open.load();
}

bool ToneOutput::AudioLeftOpen() {
  return audioLeftOpen.load();
}

}  // namespace snirkel
