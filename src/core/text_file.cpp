#include "core/text_file.h"

#include "core/data_files.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/scene_tables.h"

namespace Scene {

std::vector<std::string> CutTextStrings(std::span<const uint8_t> file) {
  std::string text;
  if (!file.empty() && file[0] == 0xFF) {
    text.resize(file.size() - 1);
    for (size_t k = 1; k < file.size(); ++k) text[k - 1] = static_cast<char>(~file[k]);
  } else {
    text.assign(reinterpret_cast<const char*>(file.data()), file.size());
  }

  // One scan both counts and cuts: the string count is the number of pairs found, so the two can
  // never disagree, whatever bytes the text holds.
  std::vector<std::string> strings;
  size_t start = 0;
  for (size_t k = 0; k + 1 < text.size();) {
    if (text[k] == '%' && text[k + 1] == '%') {
      strings.emplace_back(text, start, k - start);
      k += 2;
      start = k;
    } else {
      ++k;
    }
  }
  return strings;
}

void ReadTextFile(std::string_view name) {
  std::optional<std::vector<uint8_t>> file = ReadDataFile(name);
  if (!file) {
    App::ShowWarning("テキストファイルが開けませんでした。\nアプリケーションを終了します。");
    Engine::quitRequest = 1;
    return;
  }
  TextTable = CutTextStrings(*file);
  textCount = static_cast<int32_t>(TextTable.size());
}

}  // namespace Scene
