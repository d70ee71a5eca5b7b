// demosounds OUTDIR: writes the bundled demo's sounds, synthesized or composed here so the tree holds no
// recording: jingle.wav (the title's rising arpeggio), press.wav (the short blip of a key press), both
// 16-bit mono 22.05 kHz, music.ogg (the title's music: an eight-second loop of four chords, arpeggio
// over bass, Ogg Vorbis) and music1.mid (the play scene's background music, gamedata::DemoMusic).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "gamedata/demo_music.h"
#include "gamedata/ogg_writer.h"

namespace {

constexpr int kRate = 22050;

double midiHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// A plucked note: a quick attack, then an exponential fall; two harmonics for some colour.
double pluck(double hz, double t, double length) {
  if (t < 0 || t >= length) return 0;
  const double attack = std::min(1.0, t / 0.005);
  const double release = std::min(1.0, (length - t) / 0.01);
  const double fall = std::exp(-t * 4.0);
  const double w = 2 * std::numbers::pi * hz * t;
  return attack * release * fall * (0.8 * std::sin(w) + 0.2 * std::sin(2 * w));
}

std::vector<float> render(double seconds, const std::function<double(double)>& at) {
  std::vector<float> out(static_cast<size_t>(seconds * kRate));
  for (size_t j = 0; j < out.size(); ++j) out[j] = static_cast<float>(at(static_cast<double>(j) / kRate));
  return out;
}

void put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}

bool writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

std::vector<uint8_t> wave(const std::vector<float>& samples) {
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  std::vector<uint8_t> b;
  b.insert(b.end(), {'R', 'I', 'F', 'F'});
  put32(b, 36 + dataBytes);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put32(b, 16);
  put16(b, 1);  // PCM
  put16(b, 1);  // mono
  put32(b, kRate);
  put32(b, kRate * 2);
  put16(b, 2);
  put16(b, 16);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  put32(b, dataBytes);
  for (float s : samples) {
    const long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
    put16(b, static_cast<uint16_t>(static_cast<int16_t>(v)));
  }
  return b;
}

// Mono Ogg Vorbis at quality 0.3; empty when the encoder refuses.
std::vector<uint8_t> vorbis(const std::vector<float>& samples) {
  return gamedata::OggVorbis(
      1, kRate, static_cast<int64_t>(samples.size()), [&](int, int64_t j) { return samples[static_cast<size_t>(j)]; },
      0.3f, 0x64656D6F);
}

// C, E, G, C: a note every 0.1 s, the last one held.
double jingle(double t) {
  constexpr int kNotes[] = {72, 76, 79, 84};
  double s = 0;
  for (int k = 0; k < 4; ++k) {
    const double start = 0.1 * k;
    s += pluck(midiHz(kNotes[k]), t - start, k == 3 ? 0.6 : 0.25);
  }
  return 0.45 * s;
}

// A blip that rises an octave in 0.08 s.
double blip(double t) {
  constexpr double kLength = 0.08;
  if (t >= kLength) return 0;
  const double phase = 2 * std::numbers::pi * 660.0 * (t + t * t / (2 * kLength));
  const double edge = std::min({1.0, t / 0.003, (kLength - t) / 0.01});
  return 0.7 * edge * std::sin(phase);
}

// C, A minor, F, G, two seconds each: an eighth-note arpeggio over the chord's root. The notes wrap
// around the loop's end so that it joins without a click.
double music(double t) {
  constexpr double kLoop = 8.0, kStep = 0.25;
  constexpr int kChords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
  constexpr int kPattern[8] = {0, 1, 2, 1, 0, 1, 2, 1};
  double s = 0;
  for (double shift : {0.0, kLoop}) {
    const double u = t + shift;
    for (int step = 0; step < 32; ++step) {
      const double start = step * kStep;
      if (u < start || u >= start + 0.5) continue;
      const int chord = step / 8;
      s += 0.5 * pluck(midiHz(kChords[chord][kPattern[step % 8]] + 12), u - start, 0.5);
    }
    for (int bar = 0; bar < 4; ++bar) s += 0.6 * pluck(midiHz(kChords[bar][0] - 24), u - 2.0 * bar, 2.0);
  }
  return 0.3 * s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: demosounds OUTDIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  const std::vector<uint8_t> ogg = vorbis(render(8.0, music));
  if (ogg.empty()) {
    std::fprintf(stderr, "demosounds: the Vorbis encoder refused the format\n");
    return 1;
  }
  if (!writeFile(dir / "jingle.wav", wave(render(0.9, jingle))) || !writeFile(dir / "press.wav", wave(render(0.1, blip))) ||
      !writeFile(dir / "music.ogg", ogg) || !writeFile(dir / "music1.mid", gamedata::DemoMusic())) {
    std::fprintf(stderr, "demosounds: cannot write into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
