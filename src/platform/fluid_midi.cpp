#include "platform/fluid_midi.h"

#include <dlfcn.h>
#include <fluidsynth.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "platform/library_functions.h"

#ifndef TOVEK_FLUIDSYNTH_SONAME
#error "the build names FluidSynth's soname (TOVEK_FLUIDSYNTH_SONAME)"
#endif

namespace platform {

// The functions of FluidSynth the synthesizer calls, found in the library when a load opens it.
#define TOVEK_FLUID_FUNCTIONS(X) \
  X(delete_fluid_player) \
  X(delete_fluid_settings) \
  X(delete_fluid_synth) \
  X(fluid_player_add_mem) \
  X(fluid_player_get_status) \
  X(fluid_player_play) \
  X(fluid_player_set_loop) \
  X(fluid_player_stop) \
  X(fluid_set_log_function) \
  X(fluid_settings_setint) \
  X(fluid_settings_setnum) \
  X(fluid_settings_setstr) \
  X(fluid_synth_all_sounds_off) \
  X(fluid_synth_get_internal_bufsize) \
  X(fluid_synth_reverb_on) \
  X(fluid_synth_sfload) \
  X(fluid_synth_system_reset) \
  X(fluid_synth_write_float) \
  X(new_fluid_player) \
  X(new_fluid_settings) \
  X(new_fluid_synth)

struct FluidMidi::Api {
  TOVEK_FLUID_FUNCTIONS(TOVEK_FUNCTION_POINTER)
};

// The worker writes every field, then sets done (release); the engine's thread reads them only after
// it has seen done (acquire) and joined the worker. Whoever lets go of the load last frees the
// synthesizer: the engine's thread after a handover, the worker after a close that did not wait.
struct FluidMidi::Load {
  std::vector<std::string> soundFonts;
  std::string library;
  Api api;
  bool bound = false;  // api holds every function
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  bool instruments = false;
  std::atomic<bool> done{false};

  ~Load() {
    if (synth != nullptr) api.delete_fluid_synth(synth);
    if (settings != nullptr) api.delete_fluid_settings(settings);
  }
};

namespace {

// One load at a time, the abandoned ones' clean-up included: FluidSynth sets itself up on the first
// synthesizer it makes, and its log functions are the process's. Never destroyed, as a load may still
// be running while the program exits.
std::mutex& loadLock() {
  static std::mutex* lock = new std::mutex;
  return *lock;
}

// FluidSynth writes its warnings and errors to standard error unless told otherwise.
void quietenLog(const FluidMidi::Api& api) {
  static std::once_flag once;
  std::call_once(once, [&] {
    for (int level = 0; level < LAST_LOG_LEVEL; ++level) api.fluid_set_log_function(level, nullptr, nullptr);
  });
}

void reportNoLibrary(const std::string& library, const char* why) {
  static std::once_flag once;
  std::call_once(once, [&] {
    std::fprintf(stderr, "tovek: the MIDI synthesizer's library %s could not be loaded (%s); MIDI music is silent\n",
                 library.c_str(), why != nullptr ? why : "a function is missing");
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

// Opens the library by its soname (never closed: its code may run until the program ends) and finds
// every function; false, and said once, when either fails.
bool bindLibrary(FluidMidi::Load& load) {
  void* handle = dlopen(load.library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    reportNoLibrary(load.library, dlerror());
    return false;
  }
  FluidMidi::Api& table = load.api;
  auto lookup = [&](const char* name) { return dlsym(handle, name); };
  const char* missing = nullptr;
  TOVEK_FLUID_FUNCTIONS(TOVEK_FUNCTION_BIND)
  if (missing != nullptr) reportNoLibrary(load.library, nullptr);
  return missing == nullptr;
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

// The worker's part: the library, the synthesizer, the SoundFont.
void runLoad(FluidMidi::Load& load) {
  load.bound = bindLibrary(load);
  if (!load.bound) return;
  const FluidMidi::Api& f = load.api;
  quietenLog(f);
  load.settings = f.new_fluid_settings();
  if (load.settings == nullptr) return;
  f.fluid_settings_setnum(load.settings, "synth.sample-rate", kOutputRate);
  f.fluid_settings_setnum(load.settings, "synth.gain", kGain);
  f.fluid_settings_setint(load.settings, "synth.audio-channels", 1);
  f.fluid_settings_setint(load.settings, "synth.polyphony", kPolyphony);
  f.fluid_settings_setint(load.settings, "synth.reverb.active", 1);
  f.fluid_settings_setint(load.settings, "synth.chorus.active", 0);
  f.fluid_settings_setint(load.settings, "synth.dynamic-sample-loading", 1);
  // Samples stay pageable: locking them in memory costs every start a pass over them and buys nothing.
  f.fluid_settings_setint(load.settings, "synth.lock-memory", 0);
  f.fluid_settings_setint(load.settings, "synth.cpu-cores", 1);
  f.fluid_settings_setstr(load.settings, "player.timing-source", "sample");
  load.synth = f.new_fluid_synth(load.settings);
  if (load.synth == nullptr) return;
  f.fluid_synth_reverb_on(load.synth, -1, 0);
  for (const std::string& place : load.soundFonts) {
    // Any file but a folder: a SoundFont may also come through a link, a device or a pipe.
    std::error_code ignored;
    if (!std::filesystem::exists(place, ignored) || std::filesystem::is_directory(place, ignored)) continue;
    if (f.fluid_synth_sfload(load.synth, place.c_str(), 1) != FLUID_FAILED) {
      load.instruments = true;
      break;
    }
  }
  if (!load.instruments) reportNoSoundFont(load.soundFonts);
}

}  // namespace

std::vector<std::string> soundFontPlaces() {
  std::vector<std::string> places;
  for (const char* folder : {"/usr/share/sounds/sf2/", "/usr/share/soundfonts/"})
    for (const char* name : {"default-GM.sf2", "FluidR3_GM.sf2", "TimGM6mb.sf2"}) places.push_back(std::string(folder) + name);
  return places;
}

FluidMidi::FluidMidi(std::vector<std::string> soundFonts, std::string library)
    : soundFonts_(std::move(soundFonts)), library_(library.empty() ? TOVEK_FLUIDSYNTH_SONAME : std::move(library)) {}

FluidMidi::~FluidMidi() { close(); }

bool FluidMidi::open() {
  if (load_ != nullptr) return true;
  load_ = std::make_shared<Load>();
  load_->soundFonts = soundFonts_;
  load_->library = library_;
  reverb_ = false;
  framesRendered_ = 0;
  joined_ = false;
  api_ = nullptr;
  synth_ = nullptr;
  instruments_ = false;
  loader_ = std::thread([load = load_]() mutable {
    std::lock_guard<std::mutex> one(loadLock());
    runLoad(*load);
    load->done.store(true, std::memory_order_release);
    load.reset();  // the last owner after a close that did not wait: the synthesizer goes here
  });
  return true;
}

bool FluidMidi::loaded() {
  if (joined_) return true;
  if (load_ == nullptr || !load_->done.load(std::memory_order_acquire)) return false;
  finishLoad();
  return true;
}

void FluidMidi::finishLoad() {
  loader_.join();
  joined_ = true;
  if (load_->bound) api_ = &load_->api;
  synth_ = load_->synth;
  instruments_ = load_->instruments;
  if (synth_ != nullptr) api_->fluid_synth_reverb_on(synth_, -1, reverb_ ? 1 : 0);
  if (tuneWaiting_) start();
}

bool FluidMidi::waitForInstruments() {
  if (load_ == nullptr) return false;
  if (!joined_) finishLoad();
  return instruments_;
}

void FluidMidi::close() {
  if (load_ == nullptr) return;
  tune_.clear();
  tuneWaiting_ = false;
  if (loaded()) {
    dropPlayer();
  } else {
    // The load goes on by itself and frees what it made when it ends; the engine does not wait.
    loader_.detach();
  }
  synth_ = nullptr;
  api_ = nullptr;
  joined_ = false;
  load_.reset();
}

void FluidMidi::dropPlayer() {
  if (player_ == nullptr) return;
  api_->fluid_player_stop(player_);
  api_->delete_fluid_player(player_);
  player_ = nullptr;
}

void FluidMidi::start() {
  tuneWaiting_ = false;
  dropPlayer();
  if (synth_ == nullptr) return;
  // A tune starts from the synthesizer's own start: no note of the one before, every channel's
  // program and controllers back to their defaults.
  api_->fluid_synth_system_reset(synth_);
  discardRenderedRest();
  player_ = api_->new_fluid_player(synth_);
  if (player_ == nullptr) return;
  api_->fluid_player_set_loop(player_, tuneLoop_ ? -1 : 1);
  if (api_->fluid_player_add_mem(player_, tune_.data(), tune_.size()) != FLUID_OK ||
      api_->fluid_player_play(player_) != FLUID_OK)
    dropPlayer();
}

bool FluidMidi::play(std::span<const uint8_t> file, bool loop) {
  if (load_ == nullptr || !standardMidiFile(file)) return false;
  tune_.assign(file.begin(), file.end());
  tuneLoop_ = loop;
  tuneWaiting_ = true;
  if (loaded()) start();
  return tuneWaiting_ || player_ != nullptr;
}

void FluidMidi::stop() {
  tuneWaiting_ = false;
  if (!loaded() || synth_ == nullptr) return;
  dropPlayer();
  api_->fluid_synth_all_sounds_off(synth_, -1);
  discardRenderedRest();
}

void FluidMidi::discardRenderedRest() {
  // The synthesizer renders whole blocks; what render() has not yet taken of the last one was made
  // before the change and would still be heard.
  const uint64_t block = static_cast<uint64_t>(std::max(api_->fluid_synth_get_internal_bufsize(synth_), 1));
  const int32_t rest = static_cast<int32_t>((block - framesRendered_ % block) % block);
  if (rest > 0 && rest <= kRenderFrames) {
    api_->fluid_synth_write_float(synth_, rest, rendered_, 0, 2, rendered_, 1, 2);
    framesRendered_ += static_cast<uint64_t>(rest);
  }
}

bool FluidMidi::playing() {
  if (tuneWaiting_) return true;
  return player_ != nullptr && api_->fluid_player_get_status(player_) == FLUID_PLAYER_PLAYING;
}

void FluidMidi::setReverb(bool on) {
  reverb_ = on;
  if (loaded() && synth_ != nullptr) api_->fluid_synth_reverb_on(synth_, -1, on ? 1 : 0);
}

void FluidMidi::render(int16_t* out, int32_t frames) {
  if (frames <= 0) return;
  if (!loaded() || synth_ == nullptr) {
    std::fill_n(out, static_cast<size_t>(frames) * kOutputChannels, int16_t{0});
    return;
  }
  // Floats, converted here: FluidSynth's own 16-bit output adds dither, so its silence is not 0.
  while (frames > 0) {
    const int32_t n = std::min(frames, kRenderFrames);
    api_->fluid_synth_write_float(synth_, n, rendered_, 0, 2, rendered_, 1, 2);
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
