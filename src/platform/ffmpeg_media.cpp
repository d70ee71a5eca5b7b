#include "platform/ffmpeg_media.h"

#include <dlfcn.h>

#include <algorithm>
#include <iterator>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/audio.h"
#include "platform/library_functions.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/macros.h>
#include <libavutil/mathematics.h>
#include <libswresample/swresample.h>
#include <libswresample/version.h>
}

namespace platform {

namespace {

// FFmpeg's libraries are loaded when the first media file is opened, not when the program starts:
// with the libraries they bring, they cost a start about 40 ms of the dynamic linker's work, and most
// games open no media file. They are found by their sonames in the system's library folders (never the
// game folder), for the major versions the engine was built against.
#define TOVEK_FFMPEG_FUNCTIONS(X) \
  X(av_channel_layout_compare) \
  X(av_channel_layout_copy) \
  X(av_channel_layout_uninit) \
  X(av_find_best_stream) \
  X(av_frame_alloc) \
  X(av_frame_free) \
  X(av_frame_unref) \
  X(av_log_set_level) \
  X(av_packet_alloc) \
  X(av_packet_free) \
  X(av_packet_unref) \
  X(av_read_frame) \
  X(av_rescale) \
  X(av_rescale_q) \
  X(av_seek_frame) \
  X(avcodec_alloc_context3) \
  X(avcodec_flush_buffers) \
  X(avcodec_free_context) \
  X(avcodec_open2) \
  X(avcodec_parameters_to_context) \
  X(avcodec_receive_frame) \
  X(avcodec_send_packet) \
  X(avformat_close_input) \
  X(avformat_find_stream_info) \
  X(avformat_open_input) \
  X(swr_alloc_set_opts2) \
  X(swr_convert) \
  X(swr_free) \
  X(swr_get_out_samples) \
  X(swr_init) \
  X(swr_set_matrix)

struct FfmpegApi {
  bool loaded = false;
  TOVEK_FFMPEG_FUNCTIONS(TOVEK_FUNCTION_POINTER)
};

#define TOVEK_SONAME(library, major) "lib" #library ".so." AV_STRINGIFY(major)

// The four libraries and their functions, loaded once; loaded is false when any is missing.
const FfmpegApi& Ff() {
  static FfmpegApi api;
  static std::once_flag once;
  std::call_once(once, [] {
    const char* const sonames[] = {
        TOVEK_SONAME(avformat, LIBAVFORMAT_VERSION_MAJOR), TOVEK_SONAME(avcodec, LIBAVCODEC_VERSION_MAJOR),
        TOVEK_SONAME(swresample, LIBSWRESAMPLE_VERSION_MAJOR), TOVEK_SONAME(avutil, LIBAVUTIL_VERSION_MAJOR)};
    void* handles[std::size(sonames)] = {};
    for (size_t i = 0; i < std::size(sonames); ++i) {
      handles[i] = dlopen(sonames[i], RTLD_NOW | RTLD_LOCAL);
      if (handles[i] == nullptr) return;
    }
    // A function is looked for in each library in turn (a library's handle also finds what it uses).
    auto lookup = [&](const char* name) -> void* {
      for (void* h : handles)
        if (void* f = dlsym(h, name)) return f;
      return nullptr;
    };
    FfmpegApi& table = api;
    const char* missing = nullptr;
    TOVEK_FFMPEG_FUNCTIONS(TOVEK_FUNCTION_BIND)
    if (missing != nullptr) return;
    api.loaded = true;
    api.av_log_set_level(AV_LOG_QUIET);
  });
  return api;
}

constexpr AVRational kOutputTimeBase{1, kOutputRate};

class FfmpegDecoder final : public MediaDecoder {
 public:
  ~FfmpegDecoder() override {
    Ff().swr_free(&resampler_);
    Ff().av_frame_free(&frame_);
    Ff().av_packet_free(&packet_);
    Ff().avcodec_free_context(&codec_);
    Ff().avformat_close_input(&format_);
  }

  // false when the file is no media file, or its audio stream has no working decoder.
  bool open(const std::string& path) {
    if (Ff().avformat_open_input(&format_, path.c_str(), nullptr, nullptr) < 0) return false;
    if (Ff().avformat_find_stream_info(format_, nullptr) < 0) return false;
    if (format_->duration != AV_NOPTS_VALUE && format_->duration > 0) {
      duration_ = Ff().av_rescale(format_->duration, kMediaUnitsPerSecond, AV_TIME_BASE);
    }
    const AVCodec* decoder = nullptr;
    stream_ = Ff().av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (stream_ < 0 || decoder == nullptr) {
      // Nothing to hear: the length is all that is played.
      stream_ = -1;
      Ff().avformat_close_input(&format_);
      return true;
    }
    // The audio stream's own length is counted in its samples: finer than the file's microseconds.
    const AVStream* s = format_->streams[stream_];
    if (s->duration != AV_NOPTS_VALUE && s->duration > 0) {
      duration_ = Ff().av_rescale_q(s->duration, s->time_base, AVRational{1, static_cast<int>(kMediaUnitsPerSecond)});
    }
    for (unsigned i = 0; i < format_->nb_streams; ++i) {
      if (static_cast<int>(i) != stream_) format_->streams[i]->discard = AVDISCARD_ALL;
    }
    codec_ = Ff().avcodec_alloc_context3(decoder);
    packet_ = Ff().av_packet_alloc();
    frame_ = Ff().av_frame_alloc();
    if (codec_ == nullptr || packet_ == nullptr || frame_ == nullptr) return false;
    if (Ff().avcodec_parameters_to_context(codec_, format_->streams[stream_]->codecpar) < 0) return false;
    if (Ff().avcodec_open2(codec_, decoder, nullptr) < 0) return false;
    return true;
  }

  bool hasAudio() const override { return stream_ >= 0; }
  int64_t duration() const override { return duration_; }

  bool seek(int64_t position) override {
    if (stream_ < 0) return false;
    position = std::max<int64_t>(position, 0);
    const AVStream* s = format_->streams[stream_];
    const AVRational media{1, static_cast<int>(kMediaUnitsPerSecond)};
    int64_t ts = Ff().av_rescale_q(position, media, s->time_base);
    if (s->start_time != AV_NOPTS_VALUE) ts += s->start_time;
    if (Ff().av_seek_frame(format_, stream_, ts, AVSEEK_FLAG_BACKWARD) < 0 &&
        Ff().av_seek_frame(format_, stream_, ts, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY) < 0) {
      return false;
    }
    Ff().avcodec_flush_buffers(codec_);
    Ff().swr_free(&resampler_);
    pending_.clear();
    pendingAt_ = 0;
    draining_ = finished_ = false;
    // The demuxer lands at or before the position; the frames before it are dropped as they come.
    target_ = Ff().av_rescale_q(position, media, kOutputTimeBase);
    aligning_ = true;
    return true;
  }

  int32_t decode(int16_t* out, int32_t frames) override {
    if (stream_ < 0) return 0;
    int32_t done = 0;
    while (done < frames) {
      const size_t ready = pending_.size() / 2 - pendingAt_;
      if (ready > 0) {
        const size_t n = std::min(ready, static_cast<size_t>(frames - done));
        std::memcpy(out + size_t(done) * 2, pending_.data() + pendingAt_ * 2, n * 2 * sizeof(int16_t));
        pendingAt_ += n;
        done += static_cast<int32_t>(n);
        continue;
      }
      if (!nextFrames()) break;
    }
    return done;
  }

 private:
  // Decodes until some output frames are pending; false at the end of the stream.
  bool nextFrames() {
    pending_.clear();
    pendingAt_ = 0;
    while (!finished_) {
      const int got = Ff().avcodec_receive_frame(codec_, frame_);
      if (got == 0) {
        convert();
        Ff().av_frame_unref(frame_);
        if (!pending_.empty()) return true;
        continue;
      }
      if (got == AVERROR_EOF) {
        flushResampler();
        finished_ = true;
        return !pending_.empty();
      }
      if (got != AVERROR(EAGAIN)) {
        finished_ = true;  // a broken stream ends where it breaks
        return false;
      }
      if (draining_) {
        finished_ = true;
        return false;
      }
      const int read = Ff().av_read_frame(format_, packet_);
      if (read < 0) {
        draining_ = true;
        Ff().avcodec_send_packet(codec_, nullptr);
        continue;
      }
      if (packet_->stream_index == stream_) Ff().avcodec_send_packet(codec_, packet_);
      Ff().av_packet_unref(packet_);
    }
    return false;
  }

  // The frame's samples in the output's form, behind what is pending; after a seek the frames before the
  // position are dropped.
  void convert() {
    if (!resampler_ || frame_->sample_rate != inRate_ || frame_->format != inFormat_ ||
        Ff().av_channel_layout_compare(&frame_->ch_layout, &inLayout_) != 0) {
      Ff().swr_free(&resampler_);
      AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
      // One channel feeds both sides at its own level, as the mixer plays a mono sound; the resampler's
      // own upmix would lower it by 3 dB.
      static constexpr double kMonoToStereo[2] = {1.0, 1.0};
      if (Ff().swr_alloc_set_opts2(&resampler_, &stereo, AV_SAMPLE_FMT_S16, kOutputRate, &frame_->ch_layout,
                              static_cast<AVSampleFormat>(frame_->format), frame_->sample_rate, 0, nullptr) < 0 ||
          (frame_->ch_layout.nb_channels == 1 && Ff().swr_set_matrix(resampler_, kMonoToStereo, 1) < 0) ||
          Ff().swr_init(resampler_) < 0) {
        Ff().swr_free(&resampler_);
        return;
      }
      inRate_ = frame_->sample_rate;
      inFormat_ = frame_->format;
      Ff().av_channel_layout_uninit(&inLayout_);
      Ff().av_channel_layout_copy(&inLayout_, &frame_->ch_layout);
    }
    int64_t firstFrame = -1;
    if (aligning_) {
      const int64_t pts = frame_->best_effort_timestamp;
      const AVStream* s = format_->streams[stream_];
      if (pts != AV_NOPTS_VALUE) {
        const int64_t start = s->start_time != AV_NOPTS_VALUE ? s->start_time : 0;
        firstFrame = Ff().av_rescale_q(pts - start, s->time_base, kOutputTimeBase);
      }
    }
    const int room = Ff().swr_get_out_samples(resampler_, frame_->nb_samples);
    if (room <= 0) return;
    pending_.resize(size_t(room) * 2);
    uint8_t* dest = reinterpret_cast<uint8_t*>(pending_.data());
    const int n = Ff().swr_convert(resampler_, &dest, room, const_cast<const uint8_t**>(frame_->extended_data),
                              frame_->nb_samples);
    pending_.resize(size_t(std::max(n, 0)) * 2);
    if (aligning_) drop(firstFrame);
  }

  void flushResampler() {
    if (!resampler_) return;
    const int room = Ff().swr_get_out_samples(resampler_, 0);
    if (room <= 0) return;
    pending_.resize(size_t(room) * 2);
    uint8_t* dest = reinterpret_cast<uint8_t*>(pending_.data());
    const int n = Ff().swr_convert(resampler_, &dest, room, nullptr, 0);
    pending_.resize(size_t(std::max(n, 0)) * 2);
  }

  // Drops the pending frames that lie before the seek's position; the first frame pending is at
  // firstFrame (-1: unknown, nothing dropped).
  void drop(int64_t firstFrame) {
    const int64_t have = static_cast<int64_t>(pending_.size() / 2);
    if (firstFrame < 0 || firstFrame >= target_) {
      aligning_ = false;
      return;
    }
    const int64_t skip = std::min(target_ - firstFrame, have);
    pendingAt_ = static_cast<size_t>(skip);
    // A frame that lies wholly before the position leaves the next one to be looked at too.
    if (skip < have) aligning_ = false;
  }

  AVFormatContext* format_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  SwrContext* resampler_ = nullptr;
  AVChannelLayout inLayout_{};
  int inRate_ = 0;
  int inFormat_ = -1;
  int stream_ = -1;
  int64_t duration_ = 0;
  std::vector<int16_t> pending_;  // output frames decoded and not yet handed out
  size_t pendingAt_ = 0;
  bool draining_ = false;
  bool finished_ = false;
  bool aligning_ = false;
  int64_t target_ = 0;  // in output frames
};

class FfmpegMedia final : public MediaFiles {
 public:
  std::unique_ptr<MediaDecoder> open(const std::string& hostPath) override {
    if (!Ff().loaded) return nullptr;
    auto d = std::make_unique<FfmpegDecoder>();
    if (!d->open(hostPath)) return nullptr;
    return d;
  }
};

}  // namespace

MediaFiles& ffmpegMedia() {
  static FfmpegMedia media;
  return media;
}

}  // namespace platform
