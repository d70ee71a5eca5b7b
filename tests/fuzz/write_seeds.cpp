// Writes the first corpus of every fuzz target: `fuzz_seeds OUTDIR` makes OUTDIR/<target>/ with the
// fuzz game's own file for that reader and a few variants, from the game-data writer, the picture
// writers of tests/support and, for saves and the state file, the engine's own save writer run over
// the loaded game. The build runs it, so the seeds follow the writers.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/save_data.h"
#include "fuzz/support/fuzz_game.h"
#include "gamedata/description.h"
#include "support/image_files.h"
#include "support/sound_files.h"

namespace {

namespace fs = std::filesystem;
using fuzz::Bytes;

fs::path outDir;

void Seed(std::string_view target, std::string_view name, const Bytes& bytes) {
  const fs::path dir = outDir / target;
  fs::create_directories(dir);
  std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + (dir / name).string());
}

// The file `name` of the fuzz game described with `extra` statements after its own.
Bytes GameVariant(std::string_view extra, std::string_view name) {
  const std::string text = std::string(fuzz::kGameDescription) + std::string(extra);
  for (const auto& [n, bytes] : gamedata::parseDescription(text).files())
    if (n == name) return bytes;
  throw std::runtime_error("the variant has no " + std::string(name));
}

Bytes Concat(const Bytes& a, std::string_view mark, const Bytes& b) {
  Bytes out = a;
  out.insert(out.end(), mark.begin(), mark.end());
  out.insert(out.end(), b.begin(), b.end());
  return out;
}

void Put16(Bytes& b, uint32_t v) {
  for (int k = 0; k < 2; ++k) b.push_back(static_cast<uint8_t>(v >> (8 * k)));
}
void Put32(Bytes& b, uint32_t v) {
  for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(v >> (8 * k)));
}

// A small BMP file of a chosen layout: an information header of 12 (the old core header), 40, 108 or
// 124 bytes, 1 to 32 bits per pixel, bit fields for 16 and 32 bits when asked (after a 40-byte header,
// else inside it), rows bottom-up or top-down, and a colour table below 16 bits.
Bytes Bmp(int32_t width, int32_t height, uint16_t bits, uint32_t infoSize, bool topDown, bool bitFields) {
  const uint32_t stride = ((bits * static_cast<uint32_t>(width) + 31) / 32) * 4;
  const uint32_t colors = bits <= 8 ? 1u << bits : 0;
  const uint32_t masksAfter = bitFields && infoSize == 40 ? 12 : 0;
  const uint32_t offBits = 14 + infoSize + masksAfter + colors * (infoSize == 12 ? 3 : 4);
  const uint32_t imageSize = stride * static_cast<uint32_t>(height);
  const uint32_t masks[4] = {bits == 16 ? 0xF800u : 0x00FF0000u, bits == 16 ? 0x07E0u : 0x0000FF00u,
                             bits == 16 ? 0x001Fu : 0x000000FFu, bits == 16 ? 0u : 0xFF000000u};
  Bytes b{'B', 'M'};
  Put32(b, offBits + imageSize);
  Put32(b, 0);
  Put32(b, offBits);
  Put32(b, infoSize);
  if (infoSize == 12) {
    Put16(b, static_cast<uint32_t>(width));
    Put16(b, static_cast<uint32_t>(height));
    Put16(b, 1);
    Put16(b, bits);
  } else {
    Put32(b, static_cast<uint32_t>(width));
    Put32(b, static_cast<uint32_t>(topDown ? -height : height));
    Put16(b, 1);
    Put16(b, bits);
    Put32(b, bitFields ? 3 : 0);
    Put32(b, imageSize);
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, colors);
    Put32(b, 0);
    // Three masks follow a 40-byte header; the larger headers hold four.
    if (bitFields)
      for (int k = 0; k < (infoSize == 40 ? 3 : 4); ++k) Put32(b, masks[k]);
    b.resize(14 + infoSize + masksAfter, 0);
  }
  for (uint32_t i = 0; i < colors; ++i) {
    b.push_back(static_cast<uint8_t>(i * 37));
    b.push_back(static_cast<uint8_t>(i * 11));
    b.push_back(static_cast<uint8_t>(255 - i));
    if (infoSize != 12) b.push_back(0);
  }
  for (uint32_t k = 0; k < imageSize; ++k) b.push_back(static_cast<uint8_t>(k * 7 + k / stride * 13));
  return b;
}

// What the engine writes for a save after the game has played `frames` frames.
Bytes EngineSave(int frames) {
  fuzz::GameRun run;
  if (!run.StartUp()) throw std::runtime_error("the fuzz game does not start");
  run.Play(frames);
  if (SaveData::Write("written.sav") != 1) throw std::runtime_error("the save was not written");
  return *run.services.files.get("written.sav");
}

// A recording: the random seed, the entry count, then each entry's input bits and frame count.
Bytes Recording(std::initializer_list<std::pair<uint8_t, int32_t>> entries) {
  Bytes b;
  Put32(b, 12345);
  Put32(b, static_cast<uint32_t>(entries.size()));
  for (const auto& [bits, frames] : entries) {
    b.push_back(bits);
    b.insert(b.end(), 3, 0);
    Put32(b, static_cast<uint32_t>(frames));
  }
  return b;
}

void WriteSeeds() {
  using fuzz::GameFile;
  Seed("scene", "game.scn", GameFile(fuzz::kSceneFile));
  Seed("scene", "game32.scn", fuzz::SceneFile32());
  Seed("scene", "desktop.scn", GameVariant("setting width -1\nsetting fullscreen 0\nsetting angles 360\n",
                                           fuzz::kSceneFile));
  Seed("scene", "records.scn",
       GameVariant("scene 1 image3d \"tiles.png\"\nscene 1 sound \"a.wav\"\nscene 1 audio \"b.ogg\"\n"
                   "scene 1 savename \"slot.sav\"\nscene 1 font \"MS Gothic\"\nscene 2 events \"ev1.dat\"\n",
                   fuzz::kSceneFile));

  Seed("events", "game.dat", Concat(GameFile(fuzz::kEventFile), fuzz::kIncludeMark, GameFile(fuzz::kIncludedFile)));
  Seed("events", "alone.dat", GameFile(fuzz::kEventFile));
  Seed("events", "coded.dat",
       GameVariant("fault ev1.dat maxrun 7\nfault ev1.dat emptypairs 1\nfault ev1.dat lonezero\n", fuzz::kEventFile));

  Seed("map", "game.map", GameFile(fuzz::kMapFile));
  Seed("map", "wide.map", gamedata::writeMapFile(gamedata::MapFile::make(40, 12, 8, 0, 4)));

  Seed("text", "game.txt", GameFile(fuzz::kTextFile));
  Seed("text", "inverted.txt", gamedata::writeTextFile({{"one", "two"}, "tail", true}));

  // Four bytes of window settings, then the string.
  const auto message = [](std::string_view settings, std::string_view text) {
    Bytes b(settings.begin(), settings.end());
    b.insert(b.end(), text.begin(), text.end());
    return b;
  };
  Seed("message", "tags.txt", message("\x05\x10\x28\x30", "AB%t3%cr\x8a\xbf%s%b5=7%g2%fl\x8e\x9a%fmC\r\nD%e3%p%3:12E%?"));
  Seed("message", "jumps.txt", message("\x21\x02\x10\x10", "%ib5:2:1X%j2\x83\x5c%%p\x88"));
  Seed("message", "scroll.txt", message("\xc0\x40\x3f\x4c", "A\r\nB\r\nC\r\nD\tE%0F%1:1G%?"));

  const Bytes early = EngineSave(1), later = EngineSave(6);
  Seed("save", "first-frame.sav", early);
  Seed("save", "sixth-frame.sav", later);
  Seed("state", "first-frame.bin", early);
  Seed("state", "sixth-frame.bin", later);

  Seed("record", "short.dat", Recording({{2, 3}, {2 | 16, 2}, {0, 1}, {0xFF, 0}}));
  Seed("record", "open.dat", Recording({{1, 1}, {4 | 8 | 128, 40}}));

  Seed("png", "tiles.png", GameFile(fuzz::kTilesetPicture));
  Seed("png", "alpha.png", testimg::Png(5, 3, true, testimg::Coded));
  Seed("png", "marked.png", testimg::Marked(GameFile(fuzz::kTilesetPicture)));

  // WAVs from our writer: the game's, the chunks reordered among others of odd size, 8-bit stereo, a
  // non-PCM tag with extra bytes, and Ogg Vorbis in place of WAV data; Oggs from vorbisenc.
  const std::vector<int16_t> pcm = {0, 1200, -1200, 32767, -32768, 5, -5, 300};
  const Bytes pcmBytes = testsound::Pcm16(pcm);
  Seed("wav", "game.wav", GameFile(fuzz::kWaveSound));
  Seed("wav", "reordered.wav",
       testsound::Riff("WAVE", {{"LIST", {1, 2, 3}}, {"data", pcmBytes}, {"junk", {9}},
                                testsound::PcmFormatChunk({2, 11025, 16})}));
  Seed("wav", "8bit-stereo.wav", testsound::Wave({2, 8000, 8}, Bytes{0, 255, 128, 128, 1, 254}));
  Seed("wav", "tave.wav", testsound::Wave({1, 44100, 16}, pcmBytes, "TAVE"));
  {
    // An ADPCM-style tag: 20 bytes of format with 2 extra bytes after the extra-size word.
    testsound::Chunk fmt = testsound::PcmFormatChunk({1, 22050, 16});
    fmt.body[0] = 2;
    fmt.body.insert(fmt.body.end(), {2, 0, 0xF4, 0x01});
    Seed("wav", "extra.wav", testsound::Riff("WAVE", {fmt, {"data", pcmBytes}}));
  }
  Seed("wav", "ogg-in-wav.ogg", testsound::Ogg(1, 22050, 500, testsound::Sine(200, 22050)));

  Seed("ogg", "game.ogg", GameFile(fuzz::kOggStream));
  Seed("ogg", "mono-short.ogg", testsound::Ogg(1, 22050, 700, testsound::Sine(300, 22050)));
  Seed("ogg", "headers-only.ogg", testsound::Ogg(2, 44100, 0, testsound::Sine(300, 44100)));
  Seed("ogg", "three-channels.ogg", testsound::Ogg(3, 11025, 2000, [](int c, int64_t j) {
         return static_cast<float>(((j * (c + 3)) % 200) - 100) / 200.0f;
       }));
  {
    Bytes chained = testsound::Ogg(1, 22050, 3000, testsound::Sine(500, 22050), 1);
    const Bytes second = testsound::Ogg(2, 44100, 3000, testsound::Sine(700, 44100), 2);
    chained.insert(chained.end(), second.begin(), second.end());
    Seed("ogg", "chained.ogg", chained);
  }

  Seed("bmp", "sprite.bmp", GameFile(fuzz::kSpritePicture));
  Seed("bmp", "marked.bmp", testimg::Marked(GameFile(fuzz::kSpritePicture)));
  Seed("bmp", "1bit.bmp", Bmp(9, 3, 1, 40, false, false));
  Seed("bmp", "4bit.bmp", Bmp(5, 4, 4, 40, false, false));
  Seed("bmp", "8bit-top-down.bmp", Bmp(6, 5, 8, 40, true, false));
  Seed("bmp", "8bit-core.bmp", Bmp(6, 5, 8, 12, false, false));
  Seed("bmp", "16bit.bmp", Bmp(5, 3, 16, 40, false, false));
  Seed("bmp", "16bit-fields.bmp", Bmp(5, 3, 16, 40, false, true));
  Seed("bmp", "32bit.bmp", Bmp(4, 4, 32, 40, false, false));
  Seed("bmp", "32bit-v4.bmp", Bmp(4, 4, 32, 108, true, true));
  Seed("bmp", "32bit-v5.bmp", Bmp(3, 2, 32, 124, false, true));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds OUTDIR\n");
    return 2;
  }
  outDir = argv[1];
  try {
    WriteSeeds();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fuzz_seeds: %s\n", e.what());
    return 1;
  }
  return 0;
}
