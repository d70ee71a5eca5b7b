// demosounds OUTDIR: writes the bundled demo's sounds, synthesized or composed here so the tree holds no
// recording: jingle.wav (the title's rising arpeggio), press.wav (the short blip of a key press), both
// 16-bit mono 22.05 kHz, and music1.mid (the play scene's background music: an eight-second loop of
// four chords, arpeggio, bass, pad and drums, a standard MIDI file).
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

#include "gamedata/midi_writer.h"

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

// C, A minor, F, G, a bar of two seconds each at 120 beats a minute: an eighth-note arpeggio on the
// vibraphone over the chord's root on the bass, a pad holding the chord, and a plain beat (bass drum on
// one and three, snare on two and four, closed hi-hat on every eighth). Every note ends inside the
// bar, so the tune starts again cleanly where it began.
std::vector<uint8_t> backgroundMusic() {
  constexpr uint32_t kBeat = 480, kEighth = kBeat / 2, kBar = 4 * kBeat;
  constexpr int kChords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
  constexpr int kPattern[8] = {0, 1, 2, 1, 0, 1, 2, 1};
  constexpr uint8_t kArpeggio = 0, kBass = 1, kPad = 2, kDrums = 9;
  gamedata::MidiTune t;
  t.ticksPerQuarter = kBeat;
  t.programs = {{kArpeggio, 11}, {kBass, 33}, {kPad, 89}};  // vibraphone, fingered bass, warm pad
  for (uint32_t bar = 0; bar < 4; ++bar) {
    const uint32_t at = bar * kBar;
    const int* chord = kChords[bar];
    for (uint32_t e = 0; e < 8; ++e) {
      t.notes.push_back({at + e * kEighth, kEighth - 20, kArpeggio, uint8_t(chord[kPattern[e]] + 12), 84});
      t.notes.push_back({at + e * kEighth, 60, kDrums, 42, uint8_t(e % 2 == 0 ? 70 : 50)});  // hi-hat
    }
    for (uint32_t beat = 0; beat < 4; ++beat)
      t.notes.push_back({at + beat * kBeat, 120, kDrums, uint8_t(beat % 2 == 0 ? 36 : 38), 96});
    t.notes.push_back({at, 2 * kBeat - 40, kBass, uint8_t(chord[0] - 24), 100});
    t.notes.push_back({at + 2 * kBeat, 2 * kBeat - 40, kBass, uint8_t(chord[0] - 24), 90});
    for (int k = 0; k < 3; ++k) t.notes.push_back({at, kBar - 60, kPad, uint8_t(chord[k]), 52});
  }
  t.length = 4 * kBar;
  return gamedata::MidiFile(t);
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
  if (!writeFile(dir / "jingle.wav", wave(render(0.9, jingle))) || !writeFile(dir / "press.wav", wave(render(0.1, blip))) ||
      !writeFile(dir / "music1.mid", backgroundMusic())) {
    std::fprintf(stderr, "demosounds: cannot write into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
