// The scene file "scene.scn": an int32 index of the last record, then 136-byte records that list every
// scene's resources and, under scene 0, the start-up settings. Read once at start-up, kept until the
// engine's release.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct SceneResource {
  int32_t scene;    // 0 = start-up settings
  int32_t type;     // SceneResourceType, or a SceneSetting code under scene 0
  char name[128];   // file name, font face name or setting value; byte 127 is always 0 in memory
};
static_assert(sizeof(SceneResource) == 136);
static_assert(offsetof(SceneResource, scene) == 0);
static_assert(offsetof(SceneResource, type) == 4);
static_assert(offsetof(SceneResource, name) == 8);

namespace Scene {

// `SceneResourceType`: record types of scenes 1 and up. Other types only count for the progress line.
namespace ResourceType {
inline constexpr int32_t Image = 100;
inline constexpr int32_t TextureImage = 110;  // an image that may also become a Direct3D texture
inline constexpr int32_t WaveSound = 200;
inline constexpr int32_t Audio = 300;
inline constexpr int32_t Map = 500;
inline constexpr int32_t EventData = 600;
inline constexpr int32_t Text = 700;
inline constexpr int32_t SaveName = 800;
inline constexpr int32_t FontName = 900;
}  // namespace ResourceType

// `SceneSetting`: record types under scene 0.
namespace Setting {
inline constexpr int32_t WindowTitle = 10000;
inline constexpr int32_t GameWidth = 10100;
inline constexpr int32_t GameHeight = 10110;
inline constexpr int32_t FullScreenQuestion = 10200;
inline constexpr int32_t Color32 = 10300;
inline constexpr int32_t AngleUnits = 11000;
}  // namespace Setting

inline std::vector<SceneResource> SceneResourceTable;
inline int32_t sceneResourceLast = -1;  // index of the last record; -1 = none

// Record i, or null outside the table.
inline const SceneResource* Resource(int64_t i) {
  return (i >= 0 && i <= sceneResourceLast) ? &SceneResourceTable[i] : nullptr;
}
// A record's text up to its terminating 0.
std::string_view ResourceName(const SceneResource& r);

// Reads the scene file (opened by its bare name). A file that cannot be opened, whose last index is
// below -1, or that holds fewer whole records than it announces shows
// "シーンファイルが開けませんでした。..." and sets Engine::quitRequest, leaving the table empty.
void ReadSceneFile(std::string_view name);

// Empties the table (the engine's release).
void ReleaseSceneFile();

// The start-up settings: the defaults, then every scene-0 record in file order (the last of a kind
// wins). Numbers are read as the decimal number at the start of the text.
struct StartupSettings {
  int32_t gameWidth = 640;          // -1 = the desktop's size
  int32_t gameHeight = 480;
  int32_t fullScreenQuestion = 1;   // 1 = ask; any other value starts full screen without asking
  int32_t use32BitColor = 0;
  int32_t angleUnits = 256;
  bool hasTitle = false;            // a 10000 record names the window
  std::string windowTitle;          // CP932
};
StartupSettings ReadStartupSettings();

// The decimal number at the start of a text: leading blanks, a sign, digits; 0 without digits;
// values beyond int32 saturate.
int32_t LeadingNumber(std::string_view text);

}  // namespace Scene
