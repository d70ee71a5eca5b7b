/*
 * Loads the scene resource list from a data file into SceneResourceTable and picks the start-up
 * settings out of its scene 0 records. ReadSceneFile has to run before ReadStartupSettings, which
 * only walks the table in memory and returns the defaults when it is empty. A file that fails a
 * check leaves the table empty, shows a warning and requests quit.
 */
#include "core/scene_file.h"

#include <cstring>
#include <limits>

#include "core/data_files.h"
#include "core/globals.h"
#include "core/messages.h"

namespace Scene {

namespace {
void Unreadable() {
  App::ShowWarning("シーンファイルが開けませんでした。\nアプリケーションを終了します。");
  Engine::quitRequest = 1;
}
}  // namespace

std::string_view ResourceName(const SceneResource& r) { return FieldName(r.name, sizeof r.name); }

void ReleaseSceneFile() {
  SceneResourceTable.clear();
  SceneResourceTable.shrink_to_fit();
  // The last index, not a count, so -1 goes with an empty table.
  sceneResourceLast = -1;
}

void ReadSceneFile(std::string_view name) {
  ReleaseSceneFile();
  std::optional<std::vector<uint8_t>> file = ReadDataFile(name);
  if (!file || file->size() < 4) return Unreadable();
  int32_t last;
  std::memcpy(&last, file->data(), 4);
  // Only whole records that the file really holds are read, so the count is checked against the
  // file's size before anything is allocated.
  const int64_t count = static_cast<int64_t>(last) + 1;
  // A last index of -1 gives count 0 and passes as an empty list; -2 gives -1 and is refused.
  if (count < 0 || count > static_cast<int64_t>((file->size() - 4) / sizeof(SceneResource)))
    return Unreadable();
  SceneResourceTable.resize(static_cast<size_t>(count));
  if (count > 0) std::memcpy(SceneResourceTable.data(), file->data() + 4, count * sizeof(SceneResource));
  // Every reader takes the name as zero-terminated text.
  for (SceneResource& r : SceneResourceTable) r.name[sizeof r.name - 1] = 0;
  sceneResourceLast = last;
}

// Parsing stops at the first non-digit, so " -12px" gives -12 and text without a leading number
// gives 0.
int32_t LeadingNumber(std::string_view text) {
  size_t k = 0;
  while (k < text.size() && (text[k] == ' ' || (text[k] >= '\t' && text[k] <= '\r'))) ++k;
  bool negative = false;
  if (k < text.size() && (text[k] == '+' || text[k] == '-')) negative = text[k++] == '-';
  int64_t v = 0;
  for (; k < text.size() && text[k] >= '0' && text[k] <= '9'; ++k) {
    v = v * 10 + (text[k] - '0');
    // Stopping past 2^31 keeps long digit runs from overflowing v; 2^31 itself continues, since
    // negated it is INT32_MIN.
    if (v > static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1) break;
  }
  if (negative) v = -v;
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

StartupSettings ReadStartupSettings() {
  StartupSettings s;
  for (const SceneResource& r : SceneResourceTable) {
    // Records apply in table order, so a later one of the same type wins.
    if (r.scene != 0) continue;
    const std::string_view text = ResourceName(r);
    switch (r.type) {
      case Setting::WindowTitle:
        s.hasTitle = true;
        s.windowTitle = text;
        break;
      case Setting::GameWidth: s.gameWidth = LeadingNumber(text); break;
      case Setting::GameHeight: s.gameHeight = LeadingNumber(text); break;
      case Setting::FullScreenQuestion: s.fullScreenQuestion = LeadingNumber(text); break;
      case Setting::Color32: s.use32BitColor = LeadingNumber(text) != 0 ? 1 : 0; break;
      case Setting::AngleUnits: s.angleUnits = LeadingNumber(text); break;
      default: break;
    }
  }
  return s;
}

}  // namespace Scene
