/*
 * Plays the mixer through an SDL device, or lets it run from the clock when no real device is
 * available. open() closes whatever was open, tries SDL, then falls back. While a device runs, its
 * callback pulls frames from the mixer until closeDevice() stops it.
 */
#include "platform/sdl_audio.h"

#include <cstring>

#include "platform/sdl_library.h"

namespace platform {

namespace {

void mixCallback(void* user, Uint8* stream, int length) {
  // SDL gives the length in bytes: 4096 bytes of 16-bit stereo are 1024 frames.
  static_cast<Mixer*>(user)->render(reinterpret_cast<int16_t*>(stream),
                                    length / static_cast<int>(kOutputChannels * sizeof(int16_t)));
}

bool dummyDriver(const char* name) { return name && std::strcmp(name, "dummy") == 0; }

}  // namespace

// The device has to stop before the Mixer base is destroyed, since the callback renders from it.
SdlAudio::~SdlAudio() { closeDevice(); }

bool SdlAudio::open() {
  close();
  if (!dummyDriver(Sdl().SDL_getenv("SDL_AUDIODRIVER")) && Sdl().SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    subsystem_ = true;
    if (!dummyDriver(Sdl().SDL_GetCurrentAudioDriver())) {
      SDL_AudioSpec want{};
      want.freq = kOutputRate;
      want.format = AUDIO_S16SYS;
      want.channels = kOutputChannels;
      want.samples = kPeriodFrames;
      want.callback = mixCallback;
      want.userdata = static_cast<Mixer*>(this);
      SDL_AudioSpec have{};
      device_ = Sdl().SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
      if (device_ != 0) {
        // SDL opens devices paused, so timing and mixer are ready before the unpause below starts
        // the callback.
        keepTimeWith(nullptr);
        setDeviceLead(have.samples);
        Mixer::open();
        Sdl().SDL_PauseAudioDevice(device_, 0);
        return true;
      }
    }
    closeDevice();
  }
  keepTimeWith(&clock_);
  setDeviceLead(0);
  return Mixer::open();
}

void SdlAudio::closeDevice() {
  // Closing waits for a callback in progress, so nothing mixes once it returns.
  if (device_ != 0) Sdl().SDL_CloseAudioDevice(device_);
  device_ = 0;
  if (subsystem_) Sdl().SDL_QuitSubSystem(SDL_INIT_AUDIO);
  subsystem_ = false;
}

void SdlAudio::close() {
  closeDevice();
  Mixer::close();
}

}  // namespace platform
