// WAV files: the reader on its own, then the scene's wave sound: loaded into its copies by the scene
// loader (a file that is no WAV is tried as Ogg Vorbis, decoded whole), played looping by the game's
// program, mixed into the output, and played again in the next frame.
#include "fuzz/support/fuzz_game.h"
#include "media/sound/wav_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> file = fuzz::AsBytes(data, size);
  if (const std::optional<elSound::Wave> wave = elSound::DecodeWave(file)) {
    (void)elSound::PcmFormatOf(wave->format);
  }
  fuzz::PlayWithSound(fuzz::kWaveSound, file);
  return 0;
}
