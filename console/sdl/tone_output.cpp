#include "console/sdl/tone_output.h"

#include <cstdint>

namespace snirkel {

std::unique_ptr<ToneOutput> ToneOutput::Open(std::string& reason) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    reason = SDL_GetError();
    return nullptr;
  }
  auto output = std::make_unique<ToneOutput>(Key{});
  SDL_AudioSpec wanted{};
  wanted.freq = kSampleRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  // About 11 ms: the tone starts and stops within that of being asked.
  wanted.samples = 512;
  wanted.callback = &ToneOutput::Callback;
  wanted.userdata = output.get();
  // No changes allowed: SDL converts to whatever the device really takes.
  output->device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
  if (output->device_ == 0) {
    reason = SDL_GetError();
    return nullptr;
  }
  SDL_PauseAudioDevice(output->device_, 0);
  return output;
}

ToneOutput::~ToneOutput() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void ToneOutput::Start(const Tune& tune) {
  Tune incoming = tune;  // copied here, not under the lock
  SDL_LockAudioDevice(device_);
  wave_.Play(incoming);
  SDL_UnlockAudioDevice(device_);
  // `incoming` now holds the previous tune and is freed out here.
}

void ToneOutput::Stop() {
  SDL_LockAudioDevice(device_);
  wave_.Stop();
  SDL_UnlockAudioDevice(device_);
}

void ToneOutput::Hold(bool held) {
  SDL_LockAudioDevice(device_);
  wave_.Hold(held);
  SDL_UnlockAudioDevice(device_);
}

void ToneOutput::Callback(void* self, Uint8* stream, int bytes) {
  static_cast<ToneOutput*>(self)->wave_.Render(reinterpret_cast<std::int16_t*>(stream),
                                               bytes / static_cast<int>(sizeof(std::int16_t)));
}

}  // namespace snirkel
