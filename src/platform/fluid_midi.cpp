#include "platform/fluid_midi.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>

namespace platform {

namespace {

// FluidSynth writes its warnings and errors to standard error unless told otherwise.
void quietenLog() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (int level = 0; level < LAST_LOG_LEVEL; ++level) fluid_set_log_function(level, nullptr, nullptr);
  });
}

void reportNoSoundFont(const std::vector<std::string>& places) {
  static std::once_flag once;
  std::call_once(once, [&] {
    std::string list;
    for (const std::string& p : places) list += (list.empty() ? "" : ", ") + p;
    std::fprintf(stderr, "tovek: no General MIDI SoundFont could be loaded (looked for %s); MIDI music is silent\n",
                 list.c_str());
  });
}

// A standard MIDI file begins with its header chunk: "MThd", a length of at least 6, format, tracks,
// division.
bool standardMidiFile(std::span<const uint8_t> file) {
  if (file.size() < 14 || std::memcmp(file.data(), "MThd", 4) != 0) return false;
  const uint32_t length = (uint32_t{file[4]} << 24) | (uint32_t{file[5]} << 16) | (uint32_t{file[6]} << 8) | file[7];
  return length >= 6;
}

// The output's gain: FluidSynth's default 0.2 leaves a General MIDI arrangement well below the level
// of the game's other sounds.
constexpr double kGain = 0.5;

// Voices sounding at once. The synthesizer's cost grows with them, not with the notes a tune holds:
// FluidSynth's default of 256 lets a dense arrangement's release tails pile up to twice the cost of
// 128, and when more are asked for it takes the quietest releasing voices first.
constexpr int kPolyphony = 128;

}  // namespace

std::vector<std::string> soundFontPlaces() {
  std::vector<std::string> places;
  for (const char* folder : {"/usr/share/sounds/sf2/", "/usr/share/soundfonts/"})
    for (const char* name : {"default-GM.sf2", "FluidR3_GM.sf2", "TimGM6mb.sf2"}) places.push_back(std::string(folder) + name);
  return places;
}

FluidMidi::FluidMidi(std::vector<std::string> soundFonts) : soundFonts_(std::move(soundFonts)) {}

FluidMidi::~FluidMidi() { close(); }

bool FluidMidi::open() {
  if (synth_ != nullptr) return true;
  quietenLog();
  settings_ = new_fluid_settings();
  if (settings_ == nullptr) return false;
  fluid_settings_setnum(settings_, "synth.sample-rate", kOutputRate);
  fluid_settings_setnum(settings_, "synth.gain", kGain);
  fluid_settings_setint(settings_, "synth.audio-channels", 1);
  fluid_settings_setint(settings_, "synth.polyphony", kPolyphony);
  fluid_settings_setint(settings_, "synth.reverb.active", 1);
  fluid_settings_setint(settings_, "synth.chorus.active", 0);
  fluid_settings_setint(settings_, "synth.dynamic-sample-loading", 1);
  // Samples stay pageable: locking them in memory costs every start a pass over them and buys nothing.
  fluid_settings_setint(settings_, "synth.lock-memory", 0);
  fluid_settings_setint(settings_, "synth.cpu-cores", 1);
  fluid_settings_setstr(settings_, "player.timing-source", "sample");
  synth_ = new_fluid_synth(settings_);
  if (synth_ == nullptr) {
    delete_fluid_settings(settings_);
    settings_ = nullptr;
    return false;
  }
  fluid_synth_reverb_on(synth_, -1, 0);
  reverb_ = false;
  loadDone_ = false;
  framesRendered_ = 0;
  joined_ = false;
  instruments_ = false;
  loader_ = std::thread([this] {
    for (const std::string& place : soundFonts_) {
      std::error_code ignored;
      if (!std::filesystem::is_regular_file(place, ignored)) continue;
      if (fluid_synth_sfload(synth_, place.c_str(), 1) != FLUID_FAILED) {
        instruments_ = true;
        break;
      }
    }
    if (!instruments_) reportNoSoundFont(soundFonts_);
    loadDone_.store(true, std::memory_order_release);
  });
  return true;
}

bool FluidMidi::loaded() {
  if (joined_) return true;
  if (synth_ == nullptr || !loadDone_.load(std::memory_order_acquire)) return false;
  finishLoad();
  return true;
}

void FluidMidi::finishLoad() {
  loader_.join();
  joined_ = true;
  fluid_synth_reverb_on(synth_, -1, reverb_ ? 1 : 0);
  if (tuneWaiting_) start();
}

bool FluidMidi::waitForInstruments() {
  if (synth_ == nullptr) return false;
  if (!joined_) finishLoad();
  return instruments_;
}

void FluidMidi::close() {
  if (synth_ == nullptr) return;
  if (loader_.joinable()) loader_.join();
  joined_ = true;
  dropPlayer();
  tune_.clear();
  tuneWaiting_ = false;
  delete_fluid_synth(synth_);
  synth_ = nullptr;
  delete_fluid_settings(settings_);
  settings_ = nullptr;
}

void FluidMidi::dropPlayer() {
  if (player_ == nullptr) return;
  fluid_player_stop(player_);
  delete_fluid_player(player_);
  player_ = nullptr;
}

void FluidMidi::start() {
  tuneWaiting_ = false;
  dropPlayer();
  // A tune starts from the synthesizer's own start: no note of the one before, every channel's
  // program and controllers back to their defaults.
  fluid_synth_system_reset(synth_);
  discardRenderedRest();
  player_ = new_fluid_player(synth_);
  if (player_ == nullptr) return;
  fluid_player_set_loop(player_, tuneLoop_ ? -1 : 1);
  if (fluid_player_add_mem(player_, tune_.data(), tune_.size()) != FLUID_OK || fluid_player_play(player_) != FLUID_OK)
    dropPlayer();
}

bool FluidMidi::play(std::span<const uint8_t> file, bool loop) {
  if (synth_ == nullptr || !standardMidiFile(file)) return false;
  tune_.assign(file.begin(), file.end());
  tuneLoop_ = loop;
  tuneWaiting_ = true;
  if (loaded()) start();
  return tuneWaiting_ || player_ != nullptr;
}

void FluidMidi::stop() {
  tuneWaiting_ = false;
  if (!loaded()) return;
  dropPlayer();
  fluid_synth_all_sounds_off(synth_, -1);
  discardRenderedRest();
}

void FluidMidi::discardRenderedRest() {
  // The synthesizer renders whole blocks; what render() has not yet taken of the last one was made
  // before the change and would still be heard.
  const uint64_t block = static_cast<uint64_t>(std::max(fluid_synth_get_internal_bufsize(synth_), 1));
  const int32_t rest = static_cast<int32_t>((block - framesRendered_ % block) % block);
  if (rest > 0 && rest <= kRenderFrames) {
    fluid_synth_write_float(synth_, rest, rendered_, 0, 2, rendered_, 1, 2);
    framesRendered_ += static_cast<uint64_t>(rest);
  }
}

bool FluidMidi::playing() {
  if (tuneWaiting_) return true;
  return player_ != nullptr && fluid_player_get_status(player_) == FLUID_PLAYER_PLAYING;
}

void FluidMidi::setReverb(bool on) {
  reverb_ = on;
  if (loaded()) fluid_synth_reverb_on(synth_, -1, on ? 1 : 0);
}

void FluidMidi::render(int16_t* out, int32_t frames) {
  if (frames <= 0) return;
  if (!loaded()) {
    std::fill_n(out, static_cast<size_t>(frames) * kOutputChannels, int16_t{0});
    return;
  }
  // Floats, converted here: FluidSynth's own 16-bit output adds dither, so its silence is not 0.
  while (frames > 0) {
    const int32_t n = std::min(frames, kRenderFrames);
    fluid_synth_write_float(synth_, n, rendered_, 0, 2, rendered_, 1, 2);
    framesRendered_ += static_cast<uint64_t>(n);
    for (int32_t i = 0; i < 2 * n; ++i) {
      const float v = std::clamp(rendered_[i] * 32767.0f, -32768.0f, 32767.0f);
      out[i] = static_cast<int16_t>(std::lround(v));
    }
    out += 2 * n;
    frames -= n;
  }
}

}  // namespace platform
