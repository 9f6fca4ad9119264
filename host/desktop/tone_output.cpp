#include "host/desktop/tone_output.h"

#include <cstdint>
#include <cstdio>

namespace snirkel {

std::unique_ptr<ToneOutput> ToneOutput::Open(std::string& reason) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    reason = SDL_GetError();
    return nullptr;
  }
  auto output = std::make_unique<ToneOutput>(Key{});
  // Opened once now, so that a missing device is known at the start; the first rest closes it.
  if (!output->OpenDevice(reason)) return nullptr;
  return output;
}

bool ToneOutput::OpenDevice(std::string& reason) {
  SDL_AudioSpec wanted{};
  wanted.freq = kSampleRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  // About 11 ms: the tone starts and stops within that of being asked.
  wanted.samples = 512;
  wanted.callback = &ToneOutput::Callback;
  wanted.userdata = this;
  // No changes allowed: SDL converts to whatever the device really takes.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
  if (device_ == 0) {
    reason = SDL_GetError();
    return false;
  }
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

ToneOutput::~ToneOutput() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool ToneOutput::Awake() {
  if (device_ != 0) return true;
  if (failedToWake_) return false;
  std::string reason;
  if (OpenDevice(reason)) return true;
  failedToWake_ = true;
  std::fprintf(stderr, "snirkel: the sound device is gone (%s); playing silent\n", reason.c_str());
  return false;
}

void ToneOutput::Start(const Tune& tune) {
  Tune incoming = tune;  // copied here, not under the lock
  if (!Awake()) return;
  SDL_LockAudioDevice(device_);
  wave_.Play(incoming);
  SDL_UnlockAudioDevice(device_);
  // `incoming` now holds the previous tune and is freed out here.
}

void ToneOutput::Stop() {
  if (device_ == 0) {
    wave_.Stop();
    return;
  }
  SDL_LockAudioDevice(device_);
  wave_.Stop();
  SDL_UnlockAudioDevice(device_);
}

void ToneOutput::Hold(bool held) {
  if (device_ == 0) {
    wave_.Hold(held);
    // Let go with a tone left to play: it plays on.
    if (!held && wave_.Sounding()) Awake();
    return;
  }
  SDL_LockAudioDevice(device_);
  wave_.Hold(held);
  SDL_UnlockAudioDevice(device_);
}

void ToneOutput::Rest() {
  if (device_ == 0) return;
  SDL_LockAudioDevice(device_);
  const bool silent = wave_.Silent();
  SDL_UnlockAudioDevice(device_);
  if (!silent) return;
  SDL_CloseAudioDevice(device_);
  device_ = 0;
}

void ToneOutput::Callback(void* self, Uint8* stream, int bytes) {
  static_cast<ToneOutput*>(self)->wave_.Render(reinterpret_cast<std::int16_t*>(stream),
                                               bytes / static_cast<int>(sizeof(std::int16_t)));
}

}  // namespace snirkel
