// Ogg Vorbis sounds through vorbisfile, over a file's bytes held in memory. They come out as 16-bit
// signed little-endian PCM at the stream's own rate, rounded as vorbisfile's 16-bit reads round them;
// streams of three to eight channels come out mixed down to stereo (from Vorbis' channel order), so
// every decoded sound fits a sound buffer.
//
// A read fills a buffer with whole sample frames only, whatever its size: a stream half of an odd
// rate or of three channels holds no part frame, and the decoder is never asked for less than a frame.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio.h"

namespace elSound {

struct OggDecoder;
struct OggDecoderClose {
  void operator()(OggDecoder* decoder) const;
};
using OggDecoderPtr = std::unique_ptr<OggDecoder, OggDecoderClose>;

// A decoder over the file's bytes (it keeps them), at the start of the stream; null when they are not
// Ogg Vorbis, or the stream has more than eight channels or a rate that sound buffers do not take.
// seekable false reads the bytes as a stream that cannot go back, as from a pipe: it can neither loop
// nor tell its length.
OggDecoderPtr OpenOgg(std::vector<uint8_t> file, bool seekable = true);

// The PCM that reads produce: 16 bits, 1 or 2 channels, the stream's rate.
platform::PcmFormat OggFormat(const OggDecoder& decoder);

// Sample frames in the whole stream; -1 when it cannot be told.
int64_t OggTotalFrames(OggDecoder& decoder);

// Back to the start (seek to time 0); false when the stream cannot seek.
bool RewindOgg(OggDecoder& decoder);

// Fills buffer (bytes long) from the stream: zeroes it, then decodes in reads of at most 4096 bytes until
// the whole frames it holds are full. At the end of the stream, loop goes back to the start and reads on;
// otherwise, and also for a looping stream that gave nothing since it last went back or cannot go back,
// ended is set and the rest stays silent. A decoder error ends the stream the same way; a hole in the
// data is read past. No buffer sets ended. Returns the bytes written.
int32_t ReadOggData(OggDecoder& decoder, uint8_t* buffer, int32_t bytes, bool loop, bool& ended);

}  // namespace elSound
