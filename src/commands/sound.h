// The sound commands: the scene's wave sounds and the entries of its audio table (media files through
// the media-player pool, tunes through the tune library, Ogg streams). They only choose the sound and
// forward to the sound layer, the pool or the tune library; like every command they run on every frame
// while their line runs, so a stream's play refills its buffer each frame, a media file's play leaves an
// instance that already plays alone, and a tune's play leaves a playing tune alone.
#pragma once

#include <cstdint>
#include <string_view>

struct ObjectRecord;

namespace Cmd {

inline constexpr std::string_view kAudioRangeMessage = "audio【再生】関数：範囲外のオーディオIDが指定されています。";
inline constexpr std::string_view kSoundRangeMessage = "sound【wav再生】関数：範囲外のサウンドIDが指定されています。";

void Audio(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);            // 2
void StopAudio(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);        // 3
void Sound(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);            // 13
void StopSound(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);        // 94
void SetAudioVolume(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);   // 155
void SetAudioPan(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);      // 156
void ToggleAudioPause(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4); // 157
void SoundWithParams(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);  // 192
void SeekAudio(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);        // 199
void SetAudioRate(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);     // 200

// The operands of the seek and the rate for an entry of `type`: the seek's position is A3, or the
// variable A4 in hundredths for a media file, whole for a tune, and 0 for every other kind; the rate
// is A3, or the variable A4 in hundredths.
int32_t SeekPosition(ObjectRecord& self, int32_t type, int32_t a3, int32_t a4);
int32_t AudioRate(ObjectRecord& self, int32_t a3, int32_t a4);

}  // namespace Cmd
