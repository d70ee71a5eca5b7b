/*
 * Pulls samples from a callback and encodes them into an Ogg Vorbis stream held in memory. Samples
 * become blocks, blocks pass through the bitrate manager to become packets, and packets are
 * gathered into pages that are appended to the output. The three header packets must go in before
 * the audio, and the encoder states are cleared in the reverse order of their setup because the
 * later ones refer to the earlier.
 */
#include "gamedata/ogg_writer.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>

namespace gamedata {

namespace {

void appendPage(std::vector<uint8_t>& out, const ogg_page& page) {
  out.insert(out.end(), page.header, page.header + page.header_len);
  out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

std::vector<uint8_t> OggVorbis(int channels, int rate, int64_t frames, const OggSampleFn& sample, float quality,
                               int serial) {
  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) {
    vorbis_info_clear(&info);
    return {};
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, serial);

  std::vector<uint8_t> out;
  ogg_packet id, comments, codebooks;
  vorbis_analysis_headerout(&dsp, &comment, &id, &comments, &codebooks);
  // The identification header alone on the first page, as Ogg Vorbis has it.
  ogg_page page;
  ogg_stream_packetin(&stream, &id);
  while (ogg_stream_flush(&stream, &page)) appendPage(out, page);
  // These two headers are flushed as well, so that audio starts on a fresh page, as the format
  // requires.
  ogg_stream_packetin(&stream, &comments);
  ogg_stream_packetin(&stream, &codebooks);
  while (ogg_stream_flush(&stream, &page)) appendPage(out, page);

  constexpr int64_t kPiece = 1024;
  int64_t written = 0;
  bool finished = false;
  while (!finished) {
    // With 2500 frames the pieces are 1024, 1024 and 452; the next pass gets 0 and takes the
    // ending branch.
    const int64_t n = std::min(kPiece, frames - written);
    if (n > 0) {
      float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
      for (int c = 0; c < channels; ++c)
        for (int64_t j = 0; j < n; ++j) buffer[c][j] = sample(c, written + j);
      vorbis_analysis_wrote(&dsp, static_cast<int>(n));
      written += n;
    } else {
      // Writing zero samples tells the encoder that the input is over, so that it can mark its
      // last packet as the end of stream.
      vorbis_analysis_wrote(&dsp, 0);
    }
    // A piece may complete no block or several, so everything ready is drained before more samples
    // go in.
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page)) appendPage(out, page);
        if (packet.e_o_s) finished = true;
      }
    }
    if (n <= 0 && !finished) {
      // Nothing more came out for the end of the stream: close it with what is there.
      while (ogg_stream_flush(&stream, &page)) appendPage(out, page);
      finished = true;
    }
  }
  while (ogg_stream_flush(&stream, &page)) appendPage(out, page);

  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

}  // namespace gamedata
