#include "support/sound_files.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace testsound {

namespace {

void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void putTag(std::vector<uint8_t>& out, const std::string& tag) {
  if (tag.size() != 4) throw std::invalid_argument("a RIFF tag has four characters");
  out.insert(out.end(), tag.begin(), tag.end());
}

void appendPage(std::vector<uint8_t>& out, const ogg_page& page) {
  out.insert(out.end(), page.header, page.header + page.header_len);
  out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

std::vector<uint8_t> Riff(const std::string& form, const std::vector<Chunk>& chunks) {
  std::vector<uint8_t> body;
  putTag(body, form);
  for (const Chunk& c : chunks) {
    putTag(body, c.id);
    put32(body, static_cast<uint32_t>(c.body.size()));
    body.insert(body.end(), c.body.begin(), c.body.end());
    if (c.body.size() % 2) body.push_back(0);
  }
  std::vector<uint8_t> out;
  putTag(out, "RIFF");
  put32(out, static_cast<uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

Chunk PcmFormatChunk(const platform::PcmFormat& f) {
  Chunk c{"fmt ", {}};
  put16(c.body, 1);
  put16(c.body, static_cast<uint16_t>(f.channels));
  put32(c.body, static_cast<uint32_t>(f.rate));
  put32(c.body, static_cast<uint32_t>(f.rate * f.frameBytes()));
  put16(c.body, static_cast<uint16_t>(f.frameBytes()));
  put16(c.body, static_cast<uint16_t>(f.bits));
  return c;
}

std::vector<uint8_t> Wave(const platform::PcmFormat& format, std::span<const uint8_t> samples,
                          const std::string& form) {
  return Riff(form, {PcmFormatChunk(format), Chunk{"data", {samples.begin(), samples.end()}}});
}

std::vector<uint8_t> Pcm16(std::span<const int16_t> samples) {
  std::vector<uint8_t> out;
  for (int16_t s : samples) put16(out, static_cast<uint16_t>(s));
  return out;
}

std::vector<uint8_t> Ogg(int channels, int rate, int64_t frames, const SampleFn& sample, int serial) {
  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, channels, rate, 0.4f) != 0) {
    vorbis_info_clear(&info);
    throw std::runtime_error("vorbisenc refuses the format");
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
  ogg_stream_packetin(&stream, &comments);
  ogg_stream_packetin(&stream, &codebooks);
  while (ogg_stream_flush(&stream, &page)) appendPage(out, page);

  constexpr int64_t kPiece = 1024;
  int64_t written = 0;
  bool finished = false;
  while (!finished) {
    const int64_t n = std::min(kPiece, frames - written);
    if (n > 0) {
      float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
      for (int c = 0; c < channels; ++c)
        for (int64_t j = 0; j < n; ++j) buffer[c][j] = sample(c, written + j);
      vorbis_analysis_wrote(&dsp, static_cast<int>(n));
      written += n;
    } else {
      vorbis_analysis_wrote(&dsp, 0);
    }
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

SampleFn Sine(double hz, int rate) {
  return [hz, rate](int, int64_t j) {
    return static_cast<float>(0.5 * std::sin(2.0 * 3.14159265358979 * hz * static_cast<double>(j) / rate));
  };
}

std::vector<FileBytes> FilesIn(const std::string& folder, const std::string& extension) {
  std::vector<FileBytes> out;
  std::error_code missing;
  for (const auto& entry : std::filesystem::directory_iterator(folder, missing)) {
    if (entry.path().extension() != extension) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    out.push_back({entry.path().string(),
                   std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())});
  }
  std::sort(out.begin(), out.end(), [](const FileBytes& a, const FileBytes& b) { return a.path < b.path; });
  return out;
}

}  // namespace testsound
