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

#include "host/desktop/square_wave.h"
#include "host/steady_clock.h"

namespace snirkel {
namespace {

constexpr int kRate = 48000;
constexpr std::size_t kFrameBytes = sizeof(std::int16_t);

constexpr std::size_t Bytes(int ms) {
  return static_cast<std::size_t>(kRate) * ms / 1000 * kFrameBytes;
}

// A tone's first samples go at the head of an empty, corked queue, so its onset is the
// server's own latency, whatever the queue holds later. The queue's length is how late a
// stop or a pause within a tone takes hold; the server asks for more every half of it, a
// handful of wake-ups for each tone.
constexpr std::size_t kQueueBytes = Bytes(40);
constexpr std::size_t kRequestBytes = Bytes(20);
// Silence written after the last sound before the stream is corked: the queue and the
// server's own latency have played the tone's end by then. Corked sooner, the end would
// sound at the next tone.
constexpr std::size_t kTailBytes = 2 * kQueueBytes + Bytes(10);
// Before a tone's first samples: PulseAudio starts an uncorked stream by rewinding its
// sink, and the first half millisecond or so fell in what had already played (measured:
// the fade-in cut to 0.94 ms of 1.33, a click).
constexpr std::size_t kLeadInBytes = Bytes(3);
// How long the speaker's thread waits for the server to take the connection and stream.
constexpr std::int64_t kConnectPatienceNanos = 5'000'000'000;

void Unref(pa_operation* operation) {
  if (operation != nullptr) pa_operation_unref(operation);
}

void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

// One playback stream and the wave it plays.
struct Voice {
  Voice() : wave(kRate) {}
  PulseTone::Link* link = nullptr;
  int index = 0;
  pa_stream* stream = nullptr;
  SquareWave wave;
  bool corked = true;
  std::size_t silentBytes = 0;
  std::int64_t lastRequestNanos = 0;
};

struct PulseTone::Link {
  Link(ToneRequests& r, std::atomic<std::int64_t>& s)
      : requests(r), lastSoundNanos(s), kick(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    for (int i = 0; i < 2; ++i) {
      voices[i].link = this;
      voices[i].index = i;
    }
  }
  ~Link() {
    if (kick >= 0) close(kick);
  }

  // The loop's thread, under its lock: writes what the server asks of voice `v` (`bytes`;
  // none when kicked), the current voice taking the asks first. A corked voice starts when
  // its wave sounds.
  void Feed(int v, std::size_t bytes);
  // `leadIn` bytes of silence first.
  void Write(Voice& voice, std::size_t bytes, std::size_t leadIn);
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
  // on the other, instead of behind that voice's queue. Under the loop's lock.
  Voice voices[2];
  int current = 0;
};

void PulseTone::Link::Feed(int v, std::size_t bytes) {
  Voice& voice = voices[v];
  const std::int64_t now = SteadyNanos();
  if (v == current && !voice.corked && voices[1 - v].corked && requests.StartWaiting()) {
    // Whatever is left of the last tone fades on this voice.
    voice.wave.Stop();
    current = 1 - v;
    Feed(current, 0);
  }
  if (v == current) requests.TakeInto(voice.wave, now);
  if (voice.corked) {
    // The server asks for what a flush emptied; nothing is written until a tone comes.
    if (voice.wave.Silent()) return;
    std::size_t room = pa_stream_writable_size(voice.stream);
    if (room == static_cast<std::size_t>(-1)) return;
    Write(voice, std::max(room, kQueueBytes), kLeadInBytes);
    Unref(pa_stream_cork(voice.stream, 0, nullptr, nullptr));
    voice.corked = false;
    voice.lastRequestNanos = now;
    return;
  }
  if (bytes == 0) return;  // kicked: the asks sound from the next buffer on
  voice.lastRequestNanos = now;
  Write(voice, bytes, 0);
  if (voice.silentBytes >= kTailBytes) {
    Unref(pa_stream_cork(voice.stream, 1, nullptr, nullptr));
    Unref(pa_stream_flush(voice.stream, nullptr, nullptr));
    voice.corked = true;
    voice.silentBytes = 0;
  }
}

void PulseTone::Link::Write(Voice& voice, std::size_t bytes, std::size_t leadIn) {
  bytes -= bytes % kFrameBytes;
  while (bytes > 0) {
    void* data = nullptr;
    std::size_t size = bytes;
    if (pa_stream_begin_write(voice.stream, &data, &size) < 0 || data == nullptr) return;
    size = std::min(size, bytes);
    size -= size % kFrameBytes;
    if (size == 0) {
      pa_stream_cancel_write(voice.stream);
      return;
    }
    auto* samples = static_cast<std::int16_t*>(data);
    const std::size_t quiet = std::min(leadIn, size) / kFrameBytes;
    std::fill(samples, samples + quiet, std::int16_t{0});
    leadIn -= quiet * kFrameBytes;
    voice.wave.Render(samples + quiet, static_cast<int>(size / kFrameBytes - quiet));
    if (voice.wave.Silent()) {
      voice.silentBytes += size;
    } else {
      voice.silentBytes = 0;
      lastSoundNanos.store(SteadyNanos(), std::memory_order_relaxed);
    }
    if (pa_stream_write(voice.stream, data, size, nullptr, 0, PA_SEEK_RELATIVE) < 0) return;
    bytes -= size;
  }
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
    const pa_sample_spec spec{PA_SAMPLE_S16NE, kRate, 1};
    voice.stream = pa_stream_new(l.context, "Tone", &spec, nullptr);
    if (voice.stream == nullptr) {
      reason = l.Error();
      ok = false;
      break;
    }
    pa_stream_set_write_callback(
        voice.stream,
        [](pa_stream*, std::size_t bytes, void* self) {
          const Voice& v = *static_cast<Voice*>(self);
          v.link->Feed(v.index, bytes);
        },
        &voice);
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.tlength = static_cast<std::uint32_t>(kQueueBytes);
    attributes.prebuf = static_cast<std::uint32_t>(-1);
    attributes.minreq = static_cast<std::uint32_t>(kRequestBytes);
    attributes.fragsize = static_cast<std::uint32_t>(-1);
    voice.corked = true;
    voice.silentBytes = 0;
    voice.wave.Stop();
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
          Link& self = *static_cast<Link*>(link);
          self.Feed(self.current, 0);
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
