// The opcodes of the sound and audio commands, by the game-data writer's names, for the tests that
// run them.
#pragma once

#include <cstdint>

#include "gamedata/command_names.h"

namespace audio_opcodes {

// Each number is looked up at compile time by the command's name, so a renumbered command reaches
// the tests with the next build and no number is repeated here. The text must match the writer's
// spelling; the constant is that same name with a k in front.
inline constexpr int32_t kAudio = gamedata::opcodeOf("Audio");
inline constexpr int32_t kStopAudio = gamedata::opcodeOf("StopAudio");
inline constexpr int32_t kSound = gamedata::opcodeOf("Sound");
inline constexpr int32_t kStopSound = gamedata::opcodeOf("StopSound");
inline constexpr int32_t kSetAudioVolume = gamedata::opcodeOf("SetAudioVolume");
inline constexpr int32_t kSetAudioPan = gamedata::opcodeOf("SetAudioPan");
inline constexpr int32_t kToggleAudioPause = gamedata::opcodeOf("ToggleAudioPause");
inline constexpr int32_t kSoundWithParams = gamedata::opcodeOf("SoundWithParams");
inline constexpr int32_t kSeekAudio = gamedata::opcodeOf("SeekAudio");
inline constexpr int32_t kSetAudioRate = gamedata::opcodeOf("SetAudioRate");
// Being inline, these constants can be included from several test sources without clashing
// definitions.
inline constexpr int32_t kPlayMusic = gamedata::opcodeOf("PlayMusic");
inline constexpr int32_t kStopMusic = gamedata::opcodeOf("StopMusic");
inline constexpr int32_t kPlayCdTrack = gamedata::opcodeOf("PlayCdTrack");
inline constexpr int32_t kStopCd = gamedata::opcodeOf("StopCd");

}  // namespace audio_opcodes
