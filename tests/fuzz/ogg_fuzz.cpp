// Ogg Vorbis files: the decoder on its own (seekable and as a stream: its format, its length, reads
// through the end and around the loop), then the scene's Ogg stream: opened by the scene loader with its buffer filled,
// played looping by the game's program, mixed for three quarters of a second and refilled by the next
// frame's play.
#include <array>

#include "fuzz/support/fuzz_game.h"
#include "media/sound/ogg_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> file = fuzz::AsBytes(data, size);
  for (const bool seekable : {true, false}) {
    elSound::OggDecoderPtr decoder = elSound::OpenOgg(std::vector<uint8_t>(file.begin(), file.end()), seekable);
    if (!decoder) continue;
    (void)elSound::OggFormat(*decoder);
    (void)elSound::OggTotalFrames(*decoder);
    // Reads of an odd size, through the end and, when it can, around the loop: the seeds hold three
    // seconds, a little over 60 reads.
    std::array<uint8_t, 4099> buffer{};
    bool ended = false;
    for (int k = 0; k < 96 && !ended; ++k) {
      elSound::ReadOggData(*decoder, buffer.data(), static_cast<int32_t>(buffer.size()), true, ended);
    }
    (void)elSound::RewindOgg(*decoder);
  }
  fuzz::PlayWithSound(fuzz::kOggStream, file);
  return 0;
}
