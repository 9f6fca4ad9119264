#include "host/desktop/pulse_tone.h"

#include <dlfcn.h>
#include <pulse/pulseaudio.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "host/desktop/square_wave.h"
#include "host/steady_clock.h"

namespace snirkel {
namespace {

constexpr int kRate = 48000;
constexpr std::size_t kFrameBytes = sizeof(std::int16_t);

constexpr std::size_t Bytes(int ms) {
  return static_cast<std::size_t>(kRate) * ms / 1000 * kFrameBytes;
}

// A tone is written whole when it is asked for, at the head of an empty, corked queue: its
// onset is the server's own latency. A stop or a pause within a tone rewrites what the
// server has not yet played. The server tells the client each time it has taken a request's
// worth, and keeps its sink's latency to the queue's, corked or not: measured on
// PulseAudio, 40 ms asked every 20 ms woke the program 13 times a tone and held the server
// at 3.6% of a core between tones; 500 ms asked every 200 ms, 5 times and 0.0%.
constexpr std::size_t kQueueBytes = Bytes(500);
constexpr std::size_t kRequestBytes = Bytes(200);
// Playback starts with this much queued, not the whole target: every tone is more.
constexpr std::size_t kStartBytes = Bytes(10);
// Silence written after a tone; the stream is corked when the server asks for more past
// it and the tone has surely played. Corked sooner, the end would be cut.
constexpr std::size_t kTailSamples = Bytes(120) / kFrameBytes;
// Before a tone's first samples: PulseAudio starts an uncorked stream by rewinding its
// sink, and the first few milliseconds fell in what had already played (measured: 3 ms of
// silence first, and up to 4 ms were lost, the fade-in with them: a click).
constexpr std::size_t kLeadInSamples = Bytes(8) / kFrameBytes;
// A rewrite begins this far past what the server last said it had read: its answer and
// our write each take a moment on the way.
constexpr std::size_t kRewriteMarginSamples = Bytes(5) / kFrameBytes;
// Longer tunes than this are cut: a music string of minutes is no eat's tone.
constexpr std::size_t kLongestTuneSamples = static_cast<std::size_t>(kRate) * 30;
// More than any server's latency: a tone written this long ago has played.
constexpr std::int64_t kLatestNanos = 300'000'000;
// How long the speaker's thread waits for the server to take the connection and stream.
constexpr std::int64_t kConnectPatienceNanos = 5'000'000'000;

void Unref(pa_operation* operation) {
  if (operation != nullptr) pa_operation_unref(operation);
}

void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

std::size_t RampSamples() {
  return static_cast<std::size_t>(SquareWave::kRampSeconds * kRate);
}

}  // namespace

// One playback stream and what it was given since it was last uncorked.
struct Voice {
  PulseTone::Link* link = nullptr;
  pa_stream* stream = nullptr;
  bool corked = true;
  std::vector<std::int16_t> written;  // lead-in, tone, tail
  std::size_t soundEnd = 0;           // in `written`: silence from here on
  std::uint64_t generation = 0;       // a new tone each
  bool rewriteAsked = false;
  bool keepRest = false;  // the rewrite is a pause: what it silences is played after
  // Where in `written` a stop falls: the tone keeps its own time, so a stop that comes as
  // long after the tone's ask as its length never cuts a tone that sounded late.
  std::size_t cutAt = 0;
  std::int64_t playedNanos = 0;  // when the tone was written
  std::int64_t lastRequestNanos = 0;
  std::int64_t soundOverNanos = 0;  // by when the tone has surely played out
};

struct PulseTone::Link {
  Link(ToneRequests& r, std::atomic<std::int64_t>& s)
      : requests(r), lastSoundNanos(s), kick(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)), wave(kRate) {
    for (Voice& voice : voices) voice.link = this;
  }
  ~Link() {
    if (kick >= 0) close(kick);
  }

  // The loop's thread, under its lock, from here on. Takes the asks.
  void Kicked();
  // The server asks `bytes` of the voice.
  void Requested(Voice& voice, std::size_t bytes);
  // `samples` on a corked voice (the other if this one still plays the last tone's end).
  void Play(std::vector<std::int16_t> samples);
  // What sounds on `voice` from about now is faded out; kept for later when `keepRest`.
  void Silence(Voice& voice, bool keepRest);
  void Rewrite(Voice& voice);
  void Cork(Voice& voice);
  // The speaker's thread, with the loop's lock: until `ready` or the patience is out.
  bool Await(const std::function<bool()>& ready, const std::function<bool()>& good,
             std::string& reason);
  std::string Error() const { return pa_strerror(pa_context_errno(context)); }

  ToneRequests& requests;
  std::atomic<std::int64_t>& lastSoundNanos;
  const int kick;

  pa_threaded_mainloop* loop = nullptr;
  pa_context* context = nullptr;
  pa_io_event* kickEvent = nullptr;
  std::atomic<bool> connected{false};
  // Two, so that a tone asked while one still plays the end of the last one starts at once
  // on the other, instead of behind that voice's queue.
  Voice voices[2];
  int current = 0;
  SquareWave wave;  // renders each tune whole
  bool held = false;
  std::vector<std::int16_t> heldRest;  // what a pause silenced, faded in
};

void PulseTone::Link::Kicked() {
  const ToneRequests::Taken taken = requests.TakeInto(wave, SteadyNanos());
  if (taken.started) {
    wave.Hold(false);
    std::vector<std::int16_t> samples;
    std::int16_t block[512];
    while (!wave.Silent() && samples.size() < kLongestTuneSamples) {
      wave.Render(block, static_cast<int>(std::size(block)));
      samples.insert(samples.end(), std::begin(block), std::end(block));
    }
    Silence(voices[current], false);
    heldRest.clear();
    if (taken.held) {
      heldRest = std::move(samples);
    } else {
      Play(std::move(samples));
    }
  } else if (taken.stopped) {
    Silence(voices[current], false);
    heldRest.clear();
  }
  if (taken.held != held) {
    held = taken.held;
    if (held) {
      Silence(voices[current], true);
    } else if (!heldRest.empty()) {
      Play(std::move(heldRest));
      heldRest.clear();
    }
  }
}

void PulseTone::Link::Play(std::vector<std::int16_t> samples) {
  if (samples.empty()) return;
  if (!voices[current].corked) current = 1 - current;
  Voice& voice = voices[current];
  // Both busy (tones a step apart, each still in its tail): this one's tail goes.
  if (!voice.corked) Cork(voice);
  voice.written.assign(kLeadInSamples, 0);
  voice.written.insert(voice.written.end(), samples.begin(), samples.end());
  voice.soundEnd = voice.written.size();
  voice.written.resize(voice.written.size() + kTailSamples, 0);
  ++voice.generation;
  voice.rewriteAsked = false;
  voice.playedNanos = SteadyNanos();
  if (pa_stream_write(voice.stream, voice.written.data(), voice.written.size() * kFrameBytes,
                      nullptr, 0, PA_SEEK_RELATIVE) < 0) {
    return;
  }
  Unref(pa_stream_cork(voice.stream, 0, nullptr, nullptr));
  voice.corked = false;
  const std::int64_t now = SteadyNanos();
  voice.lastRequestNanos = now;
  const std::int64_t over = now + static_cast<std::int64_t>(voice.soundEnd) * 1'000'000'000 / kRate;
  voice.soundOverNanos = over + kLatestNanos;
  lastSoundNanos.store(over, std::memory_order_relaxed);
}

void PulseTone::Link::Requested(Voice& voice, std::size_t bytes) {
  // A corked voice is asked for what a flush emptied: nothing is written until a tone.
  if (voice.corked) return;
  voice.lastRequestNanos = SteadyNanos();
  if (voice.written.size() - voice.soundEnd >= kTailSamples &&
      voice.lastRequestNanos > voice.soundOverNanos) {
    Cork(voice);
    return;
  }
  // A tune longer than the queue ran under it: silence to the tail's length.
  const std::size_t more = std::max(bytes / kFrameBytes, kTailSamples);
  const std::size_t from = voice.written.size();
  voice.written.resize(from + more, 0);
  pa_stream_write(voice.stream, voice.written.data() + from, more * kFrameBytes, nullptr, 0,
                  PA_SEEK_RELATIVE);
}

void PulseTone::Link::Cork(Voice& voice) {
  Unref(pa_stream_cork(voice.stream, 1, nullptr, nullptr));
  Unref(pa_stream_flush(voice.stream, nullptr, nullptr));
  voice.corked = true;
  voice.written.clear();
  voice.soundEnd = 0;
}

void PulseTone::Link::Silence(Voice& voice, bool keepRest) {
  // Nothing to silence once the tone is over: no question to the server for it.
  const std::int64_t now = SteadyNanos();
  if (voice.corked || voice.rewriteAsked || now > voice.soundOverNanos) return;
  // A pause silences at once; a stop where it falls in the tone's own time.
  const std::size_t cutAt =
      keepRest ? 0
               : kLeadInSamples +
                     static_cast<std::size_t>((now - voice.playedNanos) * kRate / 1'000'000'000);
  if (cutAt >= voice.soundEnd) return;
  voice.rewriteAsked = true;
  voice.keepRest = keepRest;
  voice.cutAt = cutAt;
  // Where the server is in the queue, then the rest rewritten from a little past it.
  struct Ask {
    Voice* voice;
    std::uint64_t generation;
  };
  Unref(pa_stream_update_timing_info(
      voice.stream,
      [](pa_stream*, int success, void* data) {
        const Ask ask = *static_cast<Ask*>(data);
        delete static_cast<Ask*>(data);
        if (success && ask.voice->generation == ask.generation && ask.voice->rewriteAsked) {
          ask.voice->link->Rewrite(*ask.voice);
        }
      },
      new Ask{&voice, voice.generation}));
}

void PulseTone::Link::Rewrite(Voice& voice) {
  voice.rewriteAsked = false;
  if (voice.corked) return;
  const pa_timing_info* timing = pa_stream_get_timing_info(voice.stream);
  if (timing == nullptr || timing->write_index_corrupt || timing->read_index_corrupt) return;
  const std::int64_t queued = (timing->write_index - timing->read_index) / kFrameBytes;
  const std::int64_t written = static_cast<std::int64_t>(voice.written.size());
  if (queued < 0 || queued > written) return;
  const std::size_t from =
      std::max(static_cast<std::size_t>(written - queued) + kRewriteMarginSamples, voice.cutAt);
  if (from >= voice.soundEnd) return;  // played already, or as good as
  // The fades bound the wave's level, so one that falls in a fade already begun is no
  // steeper than either.
  const float peak = static_cast<float>(SquareWave::kPeak * 32767);
  const float ramp = static_cast<float>(RampSamples());
  const auto bounded = [](std::int16_t sample, float limit) {
    const auto bound = static_cast<std::int16_t>(std::max(0.0f, limit));
    return std::clamp(sample, static_cast<std::int16_t>(-bound), bound);
  };
  if (voice.keepRest) {
    heldRest.assign(voice.written.begin() + static_cast<std::ptrdiff_t>(from),
                    voice.written.begin() + static_cast<std::ptrdiff_t>(voice.soundEnd));
    for (std::size_t i = 0; i < RampSamples() && i < heldRest.size(); ++i) {
      heldRest[i] = bounded(heldRest[i], peak * static_cast<float>(i) / ramp);
    }
  }
  for (std::size_t i = from; i < voice.written.size(); ++i) {
    voice.written[i] =
        bounded(voice.written[i], peak * (1.0f - static_cast<float>(i - from) / ramp));
  }
  voice.soundEnd = std::min(voice.soundEnd, from + RampSamples());
  const std::int64_t at =
      timing->write_index - static_cast<std::int64_t>((voice.written.size() - from) * kFrameBytes);
  pa_stream_write(voice.stream, voice.written.data() + from,
                  (voice.written.size() - from) * kFrameBytes, nullptr, at, PA_SEEK_ABSOLUTE);
}

bool PulseTone::Link::Await(const std::function<bool()>& ready, const std::function<bool()>& good,
                            std::string& reason) {
  const std::int64_t until = SteadyNanos() + kConnectPatienceNanos;
  while (!ready()) {
    if (!good()) {
      reason = Error();
      return false;
    }
    if (SteadyNanos() > until) {
      reason = "the server does not answer";
      return false;
    }
    // A few milliseconds of the speaker's thread, only while it connects.
    pa_threaded_mainloop_unlock(loop);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    pa_threaded_mainloop_lock(loop);
  }
  return true;
}

PulseTone::PulseTone(ToneRequests& requests, std::atomic<std::int64_t>& lastSoundNanos)
    : link_(std::make_unique<Link>(requests, lastSoundNanos)) {}

PulseTone::~PulseTone() {
  Disconnect();
}

bool PulseTone::Connect(std::string& reason) {
  Link& l = *link_;
  if (l.kick < 0) {
    reason = "cannot make an event to wake the sound's thread";
    return false;
  }
  l.loop = pa_threaded_mainloop_new();
  if (l.loop == nullptr) {
    reason = "cannot make the sound client's loop";
    return false;
  }
  pa_proplist* properties = pa_proplist_new();
  pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "Snirkel");
  pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, "snirkel");
  pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "game");
  l.context =
      pa_context_new_with_proplist(pa_threaded_mainloop_get_api(l.loop), "Snirkel", properties);
  pa_proplist_free(properties);
  if (l.context == nullptr) {
    reason = "cannot make a sound client";
    Disconnect();
    return false;
  }
  // No server started on our behalf: the desktop starts its own, and a late one is looked
  // for again.
  if (pa_context_connect(l.context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    reason = l.Error();
    Disconnect();
    return false;
  }
  if (pa_threaded_mainloop_start(l.loop) < 0) {
    reason = "cannot start the sound client's thread";
    Disconnect();
    return false;
  }
  pa_threaded_mainloop_lock(l.loop);
  bool ok = l.Await([&] { return pa_context_get_state(l.context) == PA_CONTEXT_READY; },
                    [&] { return PA_CONTEXT_IS_GOOD(pa_context_get_state(l.context)); }, reason);
  for (Voice& voice : l.voices) {
    if (!ok) break;
    const pa_sample_spec format{PA_SAMPLE_S16NE, kRate, 1};
    voice.stream = pa_stream_new(l.context, "Tone", &format, nullptr);
    if (voice.stream == nullptr) {
      reason = l.Error();
      ok = false;
      break;
    }
    pa_stream_set_write_callback(
        voice.stream,
        [](pa_stream*, std::size_t bytes, void* self) {
          Voice& v = *static_cast<Voice*>(self);
          v.link->Requested(v, bytes);
        },
        &voice);
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.tlength = static_cast<std::uint32_t>(kQueueBytes);
    attributes.prebuf = static_cast<std::uint32_t>(kStartBytes);
    attributes.minreq = static_cast<std::uint32_t>(kRequestBytes);
    attributes.fragsize = static_cast<std::uint32_t>(-1);
    voice.corked = true;
    voice.written.clear();
    voice.soundEnd = 0;
    // No sink named: the stream follows the default sink as it changes.
    if (pa_stream_connect_playback(voice.stream, nullptr, &attributes, PA_STREAM_START_CORKED,
                                   nullptr, nullptr) != 0) {
      reason = l.Error();
      ok = false;
      break;
    }
    ok = l.Await([&] { return pa_stream_get_state(voice.stream) == PA_STREAM_READY; },
                 [&] { return PA_STREAM_IS_GOOD(pa_stream_get_state(voice.stream)); }, reason);
  }
  if (ok) {
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(l.loop);
    l.kickEvent = api->io_new(
        api, l.kick, PA_IO_EVENT_INPUT,
        [](pa_mainloop_api*, pa_io_event*, int fd, pa_io_event_flags_t, void* link) {
          std::uint64_t count = 0;
          if (read(fd, &count, sizeof count) < 0) {
            // Nothing was there: another wake took it.
          }
          static_cast<Link*>(link)->Kicked();
        },
        &l);
    ok = l.kickEvent != nullptr;
    if (!ok) reason = "cannot watch the sound's event";
  }
  pa_threaded_mainloop_unlock(l.loop);
  if (!ok) {
    Disconnect();
    return false;
  }
  l.connected.store(true);
  return true;
}

void PulseTone::Disconnect() {
  Link& l = *link_;
  l.connected.store(false);
  if (l.loop == nullptr) return;
  pa_threaded_mainloop_lock(l.loop);
  if (l.kickEvent != nullptr) pa_threaded_mainloop_get_api(l.loop)->io_free(l.kickEvent);
  l.kickEvent = nullptr;
  for (Voice& voice : l.voices) {
    if (voice.stream == nullptr) continue;
    pa_stream_set_write_callback(voice.stream, nullptr, nullptr);
    pa_stream_disconnect(voice.stream);
    pa_stream_unref(voice.stream);
    voice.stream = nullptr;
  }
  if (l.context != nullptr) {
    pa_context_disconnect(l.context);
    pa_context_unref(l.context);
    l.context = nullptr;
  }
  pa_threaded_mainloop_unlock(l.loop);
  pa_threaded_mainloop_stop(l.loop);
  pa_threaded_mainloop_free(l.loop);
  l.loop = nullptr;
}

bool PulseTone::Connected() const {
  return link_->connected.load();
}

std::string PulseTone::Lost(std::int64_t nowNanos, std::int64_t stalledNanos) {
  Link& l = *link_;
  if (l.loop == nullptr) return "not connected";
  pa_threaded_mainloop_lock(l.loop);
  std::string lost;
  for (const Voice& voice : l.voices) {
    if (pa_context_get_state(l.context) != PA_CONTEXT_READY ||
        pa_stream_get_state(voice.stream) != PA_STREAM_READY) {
      lost = "the server let it go: " + l.Error();
    } else if (!voice.corked && nowNanos - voice.lastRequestNanos > stalledNanos) {
      lost = "it has stopped asking for sound";
    }
    if (!lost.empty()) break;
  }
  pa_threaded_mainloop_unlock(l.loop);
  return lost;
}

void PulseTone::Kick() {
  const std::uint64_t one = 1;
  if (write(link_->kick, &one, sizeof one) < 0) {
    // Full only after 2^64 kicks unread: the loop wakes for those already.
  }
}

void QuietSoundLibraries() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The library SDL loads: the same one, so the handler is the one it calls. Kept loaded.
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (alsa == nullptr) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (set != nullptr) set(&QuietAlsa);
  });
}

}  // namespace snirkel
