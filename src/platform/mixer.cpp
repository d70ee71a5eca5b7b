/*
 * Mixes sound buffers into one stereo 16-bit stream. A buffer has a slot with its storage, format
 * and settings, guarded by calls_, and at the same index a voice with what mixing reads, guarded
 * by lock_; where both are held, calls_ is taken first. render() goes block by block through
 * mixBlockLocked(), mixVoice() and the mixRun form that runFor() picks. Positions move by
 * rendering, by advance(), or by a clock through enter(), which calls use to act on current
 * positions. A voice that runs out leaves a notice for pollNotice().
 */
#include "platform/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <type_traits>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/clock.h"

namespace platform {

namespace {

// Positions are fixed point with 16 fraction bits: frame 1 and a half is 98304.
constexpr uint32_t kOne = 1u << 16;  // one source frame in position units
// The low 10 bits of a handle are the slot index, the upper 22 the slot's generation.
constexpr int32_t kIndexBits = 10;
static_assert(Mixer::kMaxBuffers == 1 << kIndexBits);
// advance() moves in pieces short enough that pieces x step stays far inside 64 bits.
constexpr int64_t kAdvancePiece = int64_t{1} << 24;

struct Pcm16 {
  static int32_t at(const uint8_t* data, size_t i) { return reinterpret_cast<const int16_t*>(data)[i]; }
};
// Unsigned bytes with their middle at 128, scaled to the 16-bit range: 0 gives -32768, 128 gives 0
// and 255 gives 32512.
struct Pcm8 {
  static int32_t at(const uint8_t* data, size_t i) { return (int32_t{data[i]} - 128) * 256; }
};

// The mixing code handles just these layouts, and the else branches in mixBlockLocked() rely on
// this test having been made.
bool playable(const PcmFormat& f) {
  return (f.channels == 1 || f.channels == 2) && (f.bits == 8 || f.bits == 16) && f.rate >= kFrequencyMin &&
         f.rate <= kFrequencyMax;
}

uint32_t stepOf(int32_t hz) {
  // Source frames per output frame in position units, rounded to nearest: 44100 Hz gives 65536 and
  // 22050 Hz gives 32768. The shift is done in 64 bits because high rates would overflow 32.
  return static_cast<uint32_t>(((uint64_t(hz) << 16) + kOutputRate / 2) / kOutputRate);
}

// Channel c of `frame`, `fraction` (of 65536) of the way towards frame `next`.
template <class Sample, int Channels>
int32_t sampleAt(const uint8_t* data, size_t frame, size_t next, uint32_t fraction, int c) {
  const int32_t a = Sample::at(data, frame * Channels + c);
  const int32_t b = Sample::at(data, next * Channels + c);
  // The fraction is cut to 15 bits so the product fits int32_t: the widest difference, 65535 x
  // 32767, is 2147385345. Halfway from 100 to 200 is 100 + (100 x 16384 >> 15) = 150.
  return a + (((b - a) * static_cast<int32_t>(fraction >> 1)) >> 15);
}

// n output frames of one buffer from `position` on, every neighbour inside the buffer. Mono heard
// equally on both sides goes to the centre bus, once.
template <class Sample, int Channels, bool Centre, bool Interpolate>
void mixRun(const uint8_t* data, uint64_t position, uint32_t step, int32_t n, float gl, float gr, float* left,
            float* right, float* centre) {
  const size_t base = static_cast<size_t>(position >> 16);
  if constexpr (!Interpolate) {
    // step is one frame: a straight run the compiler turns into vector code.
    for (int32_t j = 0; j < n; ++j) {
      const size_t f = base + static_cast<size_t>(j);
      if constexpr (Channels == 2) {
        left[j] += static_cast<float>(Sample::at(data, f * 2)) * gl;
        right[j] += static_cast<float>(Sample::at(data, f * 2 + 1)) * gr;
      } else if constexpr (Centre) {
        // gl alone will do, since mixVoice() asks for the centre bus only when both gains are
        // equal.
        centre[j] += static_cast<float>(Sample::at(data, f)) * gl;
      } else {
        const float s = static_cast<float>(Sample::at(data, f));
        left[j] += s * gl;
        right[j] += s * gr;
      }
    }
  } else {
    // Within a block the offset from the first frame fits 32 bits: 65535 + 511 x step(100 kHz).
    uint32_t r = static_cast<uint32_t>(position & 0xFFFF);
    for (int32_t j = 0; j < n; ++j, r += step) {
      const size_t f = base + (r >> 16);
      const uint32_t fraction = r & 0xFFFF;
      if constexpr (Channels == 2) {
        left[j] += static_cast<float>(sampleAt<Sample, 2>(data, f, f + 1, fraction, 0)) * gl;
        right[j] += static_cast<float>(sampleAt<Sample, 2>(data, f, f + 1, fraction, 1)) * gr;
      } else if constexpr (Centre) {
        centre[j] += static_cast<float>(sampleAt<Sample, 1>(data, f, f + 1, fraction, 0)) * gl;
      } else {
        const float s = static_cast<float>(sampleAt<Sample, 1>(data, f, f + 1, fraction, 0));
        left[j] += s * gl;
        right[j] += s * gr;
      }
    }
  }
}

#if defined(__x86_64__) && defined(__GNUC__)
#define TOVEK_WIDE_MIXING 1
// Compiles a single function for AVX2 while the rest of the program keeps its own target; such a
// function may run only after machineMixesWide() has said yes.
#define TOVEK_AVX2 __attribute__((target("avx2")))

// The samples of 8 output frames (a) and of their neighbours (b), per channel, as 32-bit lanes: frame
// p + rel[i] for lane i, where rel[0] is `first`. At a step of at most one frame the 8 frames lie within
// the 9 from `first` on: two straight loads and a lane shuffle fetch them. Faster steps gather each
// lane's frame on its own (one 32-bit gather holds a 16-bit frame with its neighbour or both channels,
// an 8-bit frame with its neighbour's channels too). Reads end inside the storage's padding.
template <class Sample, int Channels, bool Near>
TOVEK_AVX2 inline void fetchPairs(const uint8_t* p, __m256i rel, uint32_t first, __m256i* a, __m256i* b) {
  constexpr bool k16 = std::is_same_v<Sample, Pcm16>;
  constexpr size_t kFrameBytes = Channels * (k16 ? 2 : 1);
  // Each lane: the frame's bytes (d0) and the neighbour's (d1), or for mono 16-bit the pair in one.
  __m256i d0, d1;
  if constexpr (Near) {
    // Lane numbers count from the first frame: at half a frame a step, frames 5 5 6 6 7 7 8 8
    // become lanes 0 0 1 1 2 2 3 3. The shuffle looks at the low 3 bits only, so this form needs a
    // step of at most one frame.
    const __m256i lane = _mm256_sub_epi32(rel, _mm256_set1_epi32(static_cast<int>(first)));
    const uint8_t* const f = p + first * kFrameBytes;
    __m256i x0, x1;
    if constexpr (k16 && Channels == 2) {
      x0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(f));
      // One frame further on, so that the same lane numbers pick the neighbours.
      x1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(f + 4));
    } else if constexpr (k16) {
      x0 = _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(f)));
      x1 = _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(f + 2)));
    } else if constexpr (Channels == 2) {
      // A lane takes both channel bytes of one frame; the loop at the end separates them.
      x0 = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(f)));
      x1 = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(f + 2)));
    } else {
      x0 = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(f)));
      x1 = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(f + 1)));
    }
    d0 = _mm256_permutevar8x32_epi32(x0, lane);
    d1 = _mm256_permutevar8x32_epi32(x1, lane);
    // Widening has already sign-extended these samples, so no unpacking is left to do.
    if constexpr (k16 && Channels == 1) {
      a[0] = d0;
      b[0] = d1;
      return;
    }
  } else {
    const int* at = reinterpret_cast<const int*>(p);
    if constexpr (k16 && Channels == 1) {
      // Scale 2 is the size of a mono frame: the low half of each lane is the frame and the high
      // half its neighbour.
      const __m256i d = _mm256_i32gather_epi32(at, rel, 2);
      // Shifting up and arithmetically back down sign-extends the low half.
      a[0] = _mm256_srai_epi32(_mm256_slli_epi32(d, 16), 16);
      b[0] = _mm256_srai_epi32(d, 16);
      return;
    } else if constexpr (k16) {
      d0 = _mm256_i32gather_epi32(at, rel, 4);
      // A stereo frame fills a whole lane, so the neighbours take a second gather, 4 bytes on.
      d1 = _mm256_i32gather_epi32(at + 1, rel, 4);
    } else {
      d0 = _mm256_i32gather_epi32(at, rel, static_cast<int>(kFrameBytes));
      // The gathered 4 bytes already include the neighbour, 1 byte up for mono and 2 for stereo.
      d1 = _mm256_srli_epi32(d0, 8 * Channels);
    }
  }
  if constexpr (k16) {
    a[0] = _mm256_srai_epi32(_mm256_slli_epi32(d0, 16), 16);
    a[1] = _mm256_srai_epi32(d0, 16);
    b[0] = _mm256_srai_epi32(_mm256_slli_epi32(d1, 16), 16);
    b[1] = _mm256_srai_epi32(d1, 16);
  } else {
    const __m256i byte = _mm256_set1_epi32(0xFF), bias = _mm256_set1_epi32(128);
    for (int c = 0; c < Channels; ++c) {
      // Pcm8::at() in lanes: pick out the channel's byte, take off 128, multiply by 256.
      a[c] = _mm256_slli_epi32(_mm256_sub_epi32(_mm256_and_si256(_mm256_srli_epi32(d0, 8 * c), byte), bias), 8);
      b[c] = _mm256_slli_epi32(_mm256_sub_epi32(_mm256_and_si256(_mm256_srli_epi32(d1, 8 * c), byte), bias), 8);
    }
  }
}

// mixRun's interpolating form 8 frames at a time, with the same arithmetic, so the sum comes out the
// same to the bit.
template <class Sample, int Channels, bool Centre, bool Near>
TOVEK_AVX2 void mixRunWide(const uint8_t* data, uint64_t position, uint32_t step, int32_t n, float gl, float gr,
                           float* left, float* right, float* centre) {
  constexpr size_t kFrameBytes = Channels * (std::is_same_v<Sample, Pcm16> ? 2 : 1);
  const uint8_t* const p = data + static_cast<size_t>(position >> 16) * kFrameBytes;
  // Lane k starts at the position's fraction plus k steps, counted from the whole frame that p
  // points to.
  __m256i r = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(position & 0xFFFF)),
                               _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7),
                                                  _mm256_set1_epi32(static_cast<int>(step))));
  const __m256i stride = _mm256_set1_epi32(static_cast<int>(step * 8));
  const __m256i low = _mm256_set1_epi32(0xFFFF);
  const __m256 gainLeft = _mm256_set1_ps(gl), gainRight = _mm256_set1_ps(gr);
  // A scalar copy of lane 0, moved on with r, from which fetchPairs() works out its load address.
  uint32_t first = static_cast<uint32_t>(position & 0xFFFF);
  int32_t j = 0;
  for (; j + 8 <= n; j += 8, r = _mm256_add_epi32(r, stride), first += step * 8) {
    const __m256i rel = _mm256_srli_epi32(r, 16);
    // Halved just as in sampleAt(), which both keeps the product in 32 bits and gives the same
    // rounding.
    const __m256i fraction = _mm256_srli_epi32(_mm256_and_si256(r, low), 1);
    __m256i a[Channels], b[Channels];
    fetchPairs<Sample, Channels, Near>(p, rel, first >> 16, a, b);
    __m256 v[Channels];
    for (int c = 0; c < Channels; ++c) {
      const __m256i d = _mm256_srai_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(b[c], a[c]), fraction), 15);
      v[c] = _mm256_cvtepi32_ps(_mm256_add_epi32(a[c], d));
    }
    if constexpr (Channels == 2) {
      // Multiply and add stay two operations: a fused one rounds once and would no longer match
      // mixRun() to the bit.
      _mm256_storeu_ps(left + j, _mm256_add_ps(_mm256_loadu_ps(left + j), _mm256_mul_ps(v[0], gainLeft)));
      _mm256_storeu_ps(right + j, _mm256_add_ps(_mm256_loadu_ps(right + j), _mm256_mul_ps(v[1], gainRight)));
    } else if constexpr (Centre) {
      _mm256_storeu_ps(centre + j, _mm256_add_ps(_mm256_loadu_ps(centre + j), _mm256_mul_ps(v[0], gainLeft)));
    } else {
      _mm256_storeu_ps(left + j, _mm256_add_ps(_mm256_loadu_ps(left + j), _mm256_mul_ps(v[0], gainLeft)));
      _mm256_storeu_ps(right + j, _mm256_add_ps(_mm256_loadu_ps(right + j), _mm256_mul_ps(v[0], gainRight)));
    }
  }
  if (j < n) {
    // Up to 7 frames remain for the scalar form: with n = 20 it takes the last 4, from 16 steps
    // further on.
    mixRun<Sample, Channels, Centre, true>(data, position + uint64_t(static_cast<uint32_t>(j)) * step, step, n - j,
                                           gl, gr, left + j, right + j, centre + j);
  }
}

// The straight run of mixRun compiled for the same vector instructions.
template <class Sample, int Channels, bool Centre>
TOVEK_AVX2 void mixRunStraightWide(const uint8_t* data, uint64_t position, uint32_t step, int32_t n, float gl,
                                float gr, float* left, float* right, float* centre) {
  mixRun<Sample, Channels, Centre, false>(data, position, step, n, gl, gr, left, right, centre);
}

bool machineMixesWide() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}
#else
bool machineMixesWide() { return false; }
#endif

// Bytes behind every buffer's last frame, so that wide reads near the end stay inside: 8 frames past
// the last neighbour at most.
constexpr size_t kStoragePadding = 32;

std::shared_ptr<int16_t[]> allocateStorage(uint64_t bytes) {
  // The added 1 rounds up to whole words: 5 bytes with their padding make 37, held in 19 words.
  const size_t words = static_cast<size_t>((bytes + kStoragePadding + 1) / 2);
  // Allocated as int16_t so that Pcm16 reads aligned samples. A failed allocation gives a null
  // pointer, which the callers turn into handle 0.
  return std::shared_ptr<int16_t[]>(new (std::nothrow) int16_t[words]());
}

using RunFn = void (*)(const uint8_t* data, uint64_t position, uint32_t step, int32_t n, float gl, float gr,
                      float* left, float* right, float* centre);

// The form of mixRun for a run: straight (one frame a step from a whole frame on) or interpolated, on
// the centre bus or on both sides, in vector instructions or not.
template <class Sample, int Channels>
RunFn runFor(bool wide, bool straight, bool centre, uint32_t step) {
#ifdef TOVEK_WIDE_MIXING
  if (wide && straight) return centre ? mixRunStraightWide<Sample, Channels, true> : mixRunStraightWide<Sample, Channels, false>;
  // Up to one source frame per output frame the two straight loads suffice; a faster step needs
  // the gathering form below.
  if (wide && step <= kOne)
    return centre ? mixRunWide<Sample, Channels, true, true> : mixRunWide<Sample, Channels, false, true>;
  if (wide) return centre ? mixRunWide<Sample, Channels, true, false> : mixRunWide<Sample, Channels, false, false>;
#else
  (void)wide;
  (void)step;
#endif
  if (straight) return centre ? mixRun<Sample, Channels, true, false> : mixRun<Sample, Channels, false, false>;
  return centre ? mixRun<Sample, Channels, true, true> : mixRun<Sample, Channels, false, true>;
}

}  // namespace

float volumeGain(int32_t hundredthsOfDecibel) {
  // An exact zero, which mixBlockLocked() tests for in order to pass over the voice without mixing
  // it.
  if (hundredthsOfDecibel <= kVolumeSilent) return 0.0f;
  if (hundredthsOfDecibel >= kVolumeFull) return 1.0f;
  // 20 dB is a factor of ten and the unit is a hundredth of that decibel: -600 gives 10 to the
  // power -0.3, about 0.5.
  return static_cast<float>(std::pow(10.0, hundredthsOfDecibel / 2000.0));
}

Mixer::Mixer() : wide_(machineMixesWide()) {}

void Mixer::setWideMixing(bool on) {
  std::lock_guard guard(lock_);
  // A request for wide mixing is ignored where the processor lacks the instructions.
  wide_ = on && machineMixesWide();
}

Mixer::~Mixer() = default;

bool Mixer::open() {
  std::lock_guard call(calls_);
  // calls_ is taken again in there by the same thread, so it has to be a recursive mutex. The
  // qualified name runs this class's close() even where a derived class overrides it.
  Mixer::close();
  if (clock_) clockLast_ = clock_->milliseconds();
  clockMilliseconds_ = 0;
  clockFrames_ = 0;
  return true;
}

void Mixer::close() {
  std::lock_guard call(calls_);
  {
    std::lock_guard guard(lock_);
    // Voices hold bare pointers into the storage, so they are cleared under lock_ before the
    // storage goes below; render() could otherwise read freed samples.
    voices_.fill(Voice{});
    noticeHead_ = 0;
    noticeCount_ = 0;
    muted_ = false;
  }
  for (Slot& s : slots_) {
    if (!s.used) continue;
    // The generation stays in the slot, so handles from before the close do not match when the
    // slot is used again.
    s.used = false;
    s.storage.reset();
  }
}

void Mixer::keepTimeWith(Clock* clock) {
  std::lock_guard guard(lock_);
  // Counting starts from this moment: time the clock has already run does not move the voices.
  clock_ = clock;
  if (clock_) clockLast_ = clock_->milliseconds();
  clockMilliseconds_ = 0;
  clockFrames_ = 0;
}

void Mixer::setDeviceLead(int32_t frames) {
  std::lock_guard guard(lock_);
  lead_ = std::max(frames, 0);
}

// Takes lock_, moves the voices to the clock's present time and returns the lock, so that the
// caller's change applies from that moment. lock_ is not recursive: do not call this with it held.
std::unique_lock<std::mutex> Mixer::enter() {
  std::unique_lock guard(lock_);
  if (clock_) {
    const uint32_t now = clock_->milliseconds();
    clockMilliseconds_ += now - clockLast_;
    clockLast_ = now;
    // Worked out from the running total, so fractions of a frame are not lost: ten steps of 1 ms
    // give 441 frames, where 44 a step would give 440.
    const uint64_t due = clockMilliseconds_ * kOutputRate / 1000 - clockFrames_;
    clockFrames_ += due;
    advanceLocked(static_cast<int64_t>(due));
  }
  return guard;
}

Mixer::Slot* Mixer::find(SoundBuffer buffer) {
  if (buffer == 0) return nullptr;
  Slot& s = slots_[buffer & (kMaxBuffers - 1)];
  // 5123 is slot 3 in generation 5. Once that slot is given out again its generation is 6, and the
  // old handle finds nothing.
  return s.used && s.generation == (buffer >> kIndexBits) ? &s : nullptr;
}

// Call with calls_ held and lock_ free, with a playable format and at least one frame. Gives 0
// when all slots are taken.
SoundBuffer Mixer::install(const PcmFormat& format, uint32_t frames, std::shared_ptr<int16_t[]> storage,
                           const Slot* settingsFrom) {
  int32_t index = -1;
  for (int32_t n = 0; n < kMaxBuffers; ++n) {
    // The search starts behind the slot given out last, so a freed slot tends to rest before it is
    // used again.
    const int32_t i = (nextSlot_ + n) % kMaxBuffers;
    if (!slots_[i].used) {
      index = i;
      break;
    }
  }
  if (index < 0) return 0;
  nextSlot_ = (index + 1) % kMaxBuffers;

  Slot& s = slots_[index];
  s.generation = (s.generation + 1) & ((1u << (32 - kIndexBits)) - 1);
  // Generation 0 is left out, because in slot 0 it would make the handle 0, which means no buffer.
  if (s.generation == 0) s.generation = 1;
  s.used = true;
  s.format = format;
  s.bytes = frames * static_cast<uint32_t>(format.frameBytes());
  s.frequency = settingsFrom ? settingsFrom->frequency : format.rate;
  s.storage = std::move(storage);
  const SoundBuffer handle = (s.generation << kIndexBits) | static_cast<uint32_t>(index);

  Voice v;
  v.data = reinterpret_cast<const uint8_t*>(s.storage.get());
  v.frames = frames;
  v.channels = static_cast<uint8_t>(format.channels);
  v.bits = static_cast<uint8_t>(format.bits);
  v.step = stepOf(s.frequency);
  v.handle = handle;
  {
    std::lock_guard guard(lock_);
    // The voice goes in complete and in one step, so mixing cannot meet a half-filled one.
    voices_[index] = v;
  }
  // Comes after the guard's scope, since applyGains() takes lock_ itself through enter().
  applyGains(handle, settingsFrom ? settingsFrom->volume : kVolumeFull, settingsFrom ? settingsFrom->pan : 0);
  return handle;
}

SoundBuffer Mixer::createBuffer(const PcmFormat& format, std::span<const uint8_t> pcm) {
  std::lock_guard call(calls_);
  if (!playable(format)) return 0;
  // A trailing part of a frame is dropped: 10 bytes of 16-bit stereo make 2 frames, 8 bytes.
  const uint64_t frames = pcm.size() / static_cast<uint64_t>(format.frameBytes());
  const uint64_t bytes = frames * static_cast<uint64_t>(format.frameBytes());
  if (frames == 0 || bytes > kMaxBufferBytes) return 0;
  std::shared_ptr<int16_t[]> storage = allocateStorage(bytes);
  if (!storage) return 0;
  // Copied before lock_ is taken, so a long sound does not hold up mixing.
  std::memcpy(storage.get(), pcm.data(), bytes);
  // The returned lock is let go at once: this only brings the voices up to date, and install()
  // would deadlock if it were kept.
  enter();
  return install(format, static_cast<uint32_t>(frames), std::move(storage), nullptr);
}

SoundBuffer Mixer::createStream(const PcmFormat& format, uint32_t bytes) {
  std::lock_guard call(calls_);
  if (!playable(format)) return 0;
  const uint32_t frames = bytes / static_cast<uint32_t>(format.frameBytes());
  const uint64_t whole = uint64_t{frames} * static_cast<uint64_t>(format.frameBytes());
  if (frames == 0 || whole > kMaxBufferBytes) return 0;
  std::shared_ptr<int16_t[]> storage = allocateStorage(whole);
  if (!storage) return 0;
  enter();
  return install(format, frames, std::move(storage), nullptr);
}

SoundBuffer Mixer::duplicate(SoundBuffer original) {
  std::lock_guard call(calls_);
  enter();
  const Slot* s = find(original);
  if (!s) return 0;
  // The copy shares the samples, so a write() to either is heard in both, and they live until the
  // last sharer is released. It has its own position and starts with the original's frequency,
  // volume and pan. s stays valid meanwhile, because install() fills a different, unused slot.
  return install(s->format, s->bytes / static_cast<uint32_t>(s->format.frameBytes()), s->storage, s);
}

void Mixer::release(SoundBuffer buffer) {
  std::lock_guard call(calls_);
  Slot* s = find(buffer);
  if (!s) return;
  {
    auto guard = enter();
    // Cleared first, so that mixing no longer points into the storage when it is let go.
    voices_[buffer & (kMaxBuffers - 1)] = Voice{};
  }
  s->used = false;
  s->storage.reset();  // outside the lock: freeing a large buffer takes a while
}

bool Mixer::write(SoundBuffer buffer, uint32_t offset, std::span<const uint8_t> bytes) {
  std::lock_guard call(calls_);
  Slot* s = find(buffer);
  // The sum is made in 64 bits, so a large offset cannot wrap round to a small one and pass.
  if (!s || uint64_t{offset} + bytes.size() > s->bytes) return false;
  if (bytes.empty()) return true;
  auto guard = enter();
  // Copied under lock_, so a block is mixed wholly before or wholly after the change.
  std::memcpy(reinterpret_cast<uint8_t*>(s->storage.get()) + offset, bytes.data(), bytes.size());
  return true;
}

bool Mixer::play(SoundBuffer buffer, bool loop) {
  std::lock_guard call(calls_);
  if (!find(buffer)) return false;
  auto guard = enter();
  Voice& v = voices_[buffer & (kMaxBuffers - 1)];
  // The position is left alone: a stopped buffer goes on where it was, and one that played out
  // starts from 0, where endVoice() put it.
  v.playing = true;
  v.looping = loop;
  return true;
}

bool Mixer::stop(SoundBuffer buffer) {
  std::lock_guard call(calls_);
  if (!find(buffer)) return false;
  auto guard = enter();
  // Stopping by hand leaves no notice; endVoice() does that for voices that reach their end.
  voices_[buffer & (kMaxBuffers - 1)].playing = false;
  return true;
}

bool Mixer::setPosition(SoundBuffer buffer, uint32_t offset) {
  std::lock_guard call(calls_);
  const Slot* s = find(buffer);
  if (!s || offset >= s->bytes) return false;
  // An offset inside a frame goes back to the frame's start: byte 10 of 16-bit stereo gives frame
  // 2.
  const uint32_t frame = offset / static_cast<uint32_t>(s->format.frameBytes());
  auto guard = enter();
  voices_[buffer & (kMaxBuffers - 1)].position = uint64_t{frame} << 16;
  return true;
}

bool Mixer::setFrequency(SoundBuffer buffer, int32_t hz) {
  std::lock_guard call(calls_);
  Slot* s = find(buffer);
  if (!s) return false;
  // Replaced before the range test, which is meant for real rates.
  if (hz == kFrequencyOriginal) hz = s->format.rate;
  if (hz < kFrequencyMin || hz > kFrequencyMax) return false;
  s->frequency = hz;
  auto guard = enter();
  // The position stays, so playback goes on from the same frame at the new speed.
  voices_[buffer & (kMaxBuffers - 1)].step = stepOf(hz);
  return true;
}

// Takes a valid handle without checking it. Volume and pan are kept apart in the slot, so that
// changing one can work out both gains again with the other.
bool Mixer::applyGains(SoundBuffer buffer, int32_t volume, int32_t pan) {
  const int32_t index = static_cast<int32_t>(buffer & (kMaxBuffers - 1));
  Slot& s = slots_[index];
  s.volume = volume;
  s.pan = pan;
  const float gain = volumeGain(volume);
  // Pan turns down the far side and leaves the near one at the buffer's volume: 600 halves the
  // left, about, and does not touch the right.
  const float left = pan > 0 ? gain * volumeGain(-pan) : gain;
  const float right = pan < 0 ? gain * volumeGain(pan) : gain;
  auto guard = enter();
  voices_[index].gainLeft = left;
  voices_[index].gainRight = right;
  return true;
}

bool Mixer::setVolume(SoundBuffer buffer, int32_t hundredthsOfDecibel) {
  std::lock_guard call(calls_);
  const Slot* s = find(buffer);
  return s && applyGains(buffer, std::clamp(hundredthsOfDecibel, kVolumeSilent, kVolumeFull), s->pan);
}

bool Mixer::setPan(SoundBuffer buffer, int32_t pan) {
  std::lock_guard call(calls_);
  const Slot* s = find(buffer);
  return s && applyGains(buffer, s->volume, std::clamp(pan, kPanLeft, kPanRight));
}

bool Mixer::status(SoundBuffer buffer, BufferStatus& out) {
  std::lock_guard call(calls_);
  const Slot* s = find(buffer);
  if (!s) return false;
  Voice v;
  int32_t lead = 0;
  {
    auto guard = enter();
    // Copied out so that the sums below run without holding up mixing.
    v = voices_[buffer & (kMaxBuffers - 1)];
    lead = lead_;
  }
  const uint32_t frameBytes = static_cast<uint32_t>(s->format.frameBytes());
  const uint32_t frame = static_cast<uint32_t>(v.position >> 16);
  uint32_t ahead = 0;
  // The lead counts output frames, so it is scaled by the step and rounded up: 441 at half speed
  // are 221 source frames, and the neighbour makes 222.
  if (v.playing) {
    // What the device has in hand, and the neighbour the interpolation reads past it.
    ahead = static_cast<uint32_t>((uint64_t(lead) * v.step + kOne - 1) >> 16) + 1;
  }
  out.playing = v.playing;
  out.looping = v.looping;
  out.playPosition = frame * frameBytes;
  // Wraps round at the buffer's end; v.frames is not 0, because empty buffers are refused when
  // created.
  out.writePosition = static_cast<uint32_t>((uint64_t{frame} + ahead) % v.frames) * frameBytes;
  out.bytes = s->bytes;
  out.frequency = s->frequency;
  out.volume = s->volume;
  out.pan = s->pan;
  out.format = s->format;
  return true;
}

bool Mixer::pollNotice(AudioNotice& out) {
  std::lock_guard call(calls_);
  // Entering first lets a voice that has run out by the clock leave its notice in time for this
  // very call.
  auto guard = enter();
  if (noticeCount_ == 0) return false;
  out = AudioNotice{AudioNotice::Kind::ended, notices_[noticeHead_]};
  noticeHead_ = (noticeHead_ + 1) % kNoticeRoom;
  --noticeCount_;
  return true;
}

void Mixer::setMuted(bool muted) {
  std::lock_guard call(calls_);
  auto guard = enter();
  muted_ = muted;
}

// Call with lock_ held. The rewind to 0 makes the next play() start from the beginning.
void Mixer::endVoice(Voice& v) {
  v.playing = false;
  v.position = 0;
  // When the queue is full the new notice is dropped and the older ones stay.
  if (noticeCount_ == kNoticeRoom) return;
  notices_[(noticeHead_ + noticeCount_) % kNoticeRoom] = v.handle;
  ++noticeCount_;
}

void Mixer::skipVoice(Voice& v, uint64_t frames) {
  const uint64_t end = uint64_t{v.frames} << 16;
  v.position += frames * v.step;
  if (v.position < end) return;
  if (v.looping) {
    // The remainder copes with several laps at once: 230 frames on from frame 90 of 100 lands on
    // frame 20.
    v.position %= end;
  } else {
    endVoice(v);
  }
}

void Mixer::advance(int64_t frames) {
  std::lock_guard guard(lock_);
  advanceLocked(frames);
}

void Mixer::advanceLocked(int64_t frames) {
  while (frames > 0) {
    const int64_t piece = std::min(frames, kAdvancePiece);
    frames -= piece;
    for (Voice& v : voices_) {
      if (v.playing) skipVoice(v, static_cast<uint64_t>(piece));
    }
  }
}

// Cuts the block into runs. As long as each frame has its neighbour inside the buffer a whole run
// goes to a mixRun form; positions in the last frame are mixed singly, because their neighbour
// depends on looping.
template <class Sample, int Channels>
void Mixer::mixVoice(Voice& v, int32_t frames) {
  const uint64_t end = uint64_t{v.frames} << 16;
  // A buffer of one frame has 0 here and so takes the single-frame branch throughout.
  const uint64_t inner = end - kOne;  // below it a frame's neighbour is inside the buffer
  const bool centre = Channels == 1 && v.gainLeft == v.gainRight;
  int32_t done = 0;
  while (done < frames) {
    int32_t run = 1;
    float* const left = left_ + done;
    float* const right = right_ + done;
    float* const centreBus = centre_ + done;
    if (v.position < inner) {
      // Rounded up to count the output frames that start below inner: 2.5 frames away at a step of
      // one gives 3.
      const uint64_t steps = (inner - v.position + v.step - 1) / v.step;
      run = static_cast<int32_t>(std::min<uint64_t>(steps, static_cast<uint64_t>(frames - done)));
      // Copying without interpolation is right only when each output frame falls exactly on a
      // source frame.
      const bool straight = v.step == kOne && (v.position & 0xFFFF) == 0;
      runFor<Sample, Channels>(wide_, straight, centre, v.step)(v.data, v.position, v.step, run, v.gainLeft,
                                                             v.gainRight, left, right, centreBus);
    } else {
      // The last frame: it leads into the first when looping and holds otherwise.
      const size_t frame = static_cast<size_t>(v.position >> 16);
      const size_t next = v.looping ? 0 : frame;
      const uint32_t fraction = static_cast<uint32_t>(v.position & 0xFFFF);
      if constexpr (Channels == 2) {
        left[0] += static_cast<float>(sampleAt<Sample, 2>(v.data, frame, next, fraction, 0)) * v.gainLeft;
        right[0] += static_cast<float>(sampleAt<Sample, 2>(v.data, frame, next, fraction, 1)) * v.gainRight;
      } else {
        // Mono goes to both sides here even when its gains are equal; render() adds the centre bus
        // to both, so the level is the same.
        const float s = static_cast<float>(sampleAt<Sample, 1>(v.data, frame, next, fraction, 0));
        left[0] += s * v.gainLeft;
        right[0] += s * v.gainRight;
      }
    }
    v.position += uint64_t(static_cast<uint32_t>(run)) * v.step;
    done += run;
    if (v.position >= end) {
      if (!v.looping) {
        endVoice(v);
        return;
      }
      // Keeps the part of a step that went past the end, so the loop does not drift in pitch or
      // time.
      v.position %= end;
    }
  }
}

void Mixer::mixBlockLocked(int32_t frames) {
  std::fill_n(left_, frames, 0.0f);
  std::fill_n(right_, frames, 0.0f);
  std::fill_n(centre_, frames, 0.0f);
  for (Voice& v : voices_) {
    if (!v.playing) continue;
    // Voices that cannot be heard still move on, so they end on time, leave their notices and are
    // in the right place when heard again.
    if (muted_ || (v.gainLeft == 0.0f && v.gainRight == 0.0f)) {
      skipVoice(v, static_cast<uint64_t>(frames));
      continue;
    }
    if (v.bits == 16) {
      if (v.channels == 2) mixVoice<Pcm16, 2>(v, frames);
      else mixVoice<Pcm16, 1>(v, frames);
    } else {
      if (v.channels == 2) mixVoice<Pcm8, 2>(v, frames);
      else mixVoice<Pcm8, 1>(v, frames);
    }
  }
}

void Mixer::render(int16_t* out, int32_t frames) {
  while (frames > 0) {
    // lock_ is taken anew for each block, so other calls wait for one block at most and not for
    // the whole request.
    const int32_t n = std::min(frames, kBlockFrames);
    {
      std::lock_guard guard(lock_);
      mixBlockLocked(n);
    }
    // Runs without lock_: the three buses are used by rendering alone, so two threads must not
    // render at once.
    for (int32_t j = 0; j < n; ++j) {
      // The centre bus joins both sides here. Clamping has to come before the cast, which is
      // undefined for values outside int16_t.
      const float l = std::clamp(left_[j] + centre_[j], -32768.0f, 32767.0f);
      const float r = std::clamp(right_[j] + centre_[j], -32768.0f, 32767.0f);
      // The cast cuts towards zero, so half is added away from it to round: -1.6 becomes -2.1 and
      // then -2. At the limits, 32767.5 still gives 32767.
      out[2 * j] = static_cast<int16_t>(l < 0 ? l - 0.5f : l + 0.5f);
      out[2 * j + 1] = static_cast<int16_t>(r < 0 ? r - 0.5f : r + 0.5f);
    }
    out += 2 * n;
    frames -= n;
  }
}

}  // namespace platform
