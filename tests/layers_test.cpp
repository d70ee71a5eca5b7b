// The layer order of src/, read from the sources themselves: platform, core, media, render, commands,
// app, main. A file includes only headers of its own layer and of the layers below it, and no two
// modules (a .h/.cpp pair) reach each other through their includes, directly or around a circle. SDL is
// seen only by the platform layer's sources and by the tests of that layer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kLayers = {"platform", "core", "media", "render", "commands", "app", "main"};

struct Include {
  std::string file;  // relative to src/
  int line;
  std::string target;  // as written
};

// The layer of a path relative to src/: its first folder, or "main" for the entry point. -1 if unknown.
int LayerOf(const std::string& path) {
  const size_t slash = path.find('/');
  const std::string name = slash == std::string::npos ? "main" : path.substr(0, slash);
  auto it = std::find(kLayers.begin(), kLayers.end(), name);
  return it == kLayers.end() ? -1 : static_cast<int>(it - kLayers.begin());
}

std::string ModuleOf(const std::string& path) { return fs::path(path).replace_extension().string(); }

bool IsSource(const fs::path& file) {
  const std::string ext = file.extension().string();
  return ext == ".h" || ext == ".cpp" || ext == ".c";
}

std::vector<Include> QuotedIncludes(const fs::path& src) {
  static const std::regex kInclude(R"re(^\s*#\s*include\s*"([^"]+)")re");
  std::vector<Include> out;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file()) continue;
    if (!IsSource(entry.path())) continue;
    const std::string rel = fs::relative(entry.path(), src).generic_string();
    std::ifstream in(entry.path());
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
      std::smatch m;
      if (std::regex_search(text, m, kInclude)) out.push_back({rel, line, m[1].str()});
    }
  }
  return out;
}

// Every circle of modules, each as one strongly connected set (Tarjan).
std::vector<std::vector<std::string>> Circles(const std::map<std::string, std::set<std::string>>& graph) {
  std::map<std::string, int> index, low;
  std::vector<std::string> stack;
  std::set<std::string> onStack;
  std::vector<std::vector<std::string>> circles;
  int next = 0;
  std::function<void(const std::string&)> visit = [&](const std::string& v) {
    index[v] = low[v] = next++;
    stack.push_back(v);
    onStack.insert(v);
    auto edges = graph.find(v);
    if (edges != graph.end()) {
      for (const std::string& w : edges->second) {
        if (!graph.count(w)) continue;
        if (!index.count(w)) {
          visit(w);
          low[v] = std::min(low[v], low[w]);
        } else if (onStack.count(w)) {
          low[v] = std::min(low[v], index[w]);
        }
      }
    }
    if (low[v] != index[v]) return;
    std::vector<std::string> set;
    std::string w;
    do {
      w = stack.back();
      stack.pop_back();
      onStack.erase(w);
      set.push_back(w);
    } while (w != v);
    if (set.size() > 1) circles.push_back(set);
  };
  for (const auto& [v, _] : graph)
    if (!index.count(v)) visit(v);
  return circles;
}

const fs::path kSrc = fs::path(TOVEK_SOURCE_DIR) / "src";

// An include of one of SDL's headers, in either form: <SDL.h>, "SDL_video.h", <SDL2/SDL.h>.
bool IncludesSdl(const std::string& line) {
  static const std::regex kSdl(R"re(^\s*#\s*include\s*[<"](SDL2/)?SDL[^>"]*[>"])re");
  return std::regex_search(line, kSdl);
}

// Every line that includes SDL in the sources under the tree's folders, but for the folders allowed.
std::vector<std::string> SdlIncludesOutside(const fs::path& root, const std::vector<std::string>& folders,
                                            const std::vector<std::string>& allowed) {
  std::vector<std::string> found;
  for (const std::string& folder : folders) {
    if (!fs::exists(root / folder)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      if (!entry.is_regular_file() || !IsSource(entry.path())) continue;
      const std::string rel = fs::relative(entry.path(), root).generic_string();
      if (std::any_of(allowed.begin(), allowed.end(), [&](const std::string& a) { return rel.starts_with(a + "/"); }))
        continue;
      std::ifstream in(entry.path());
      std::string text;
      for (int line = 1; std::getline(in, text); ++line)
        if (IncludesSdl(text)) found.push_back(rel + ":" + std::to_string(line) + ": " + text);
    }
  }
  return found;
}

const std::vector<std::string> kSdlScanned = {"src", "tests", "tools", "bench"};
const std::vector<std::string> kSdlAllowed = {"src/platform", "tests/platform"};

}  // namespace

TEST(Layers, NoFileIncludesAHigherLayer) {
  const std::vector<Include> includes = QuotedIncludes(kSrc);
  ASSERT_GT(includes.size(), 100u) << "no sources found under " << kSrc;
  for (const Include& inc : includes) {
    const int from = LayerOf(inc.file);
    const int to = LayerOf(inc.target);
    EXPECT_GE(from, 0) << inc.file << " lies in no layer";
    EXPECT_GE(to, 0) << inc.file << ":" << inc.line << ": \"" << inc.target << "\" lies in no layer";
    EXPECT_LE(to, from) << inc.file << ":" << inc.line << ": " << kLayers[from] << " includes \"" << inc.target
                        << "\" of the higher layer " << kLayers[to];
  }
}

TEST(Layers, NoModulesIncludeEachOtherInACircle) {
  std::map<std::string, std::set<std::string>> graph;
  for (const Include& inc : QuotedIncludes(kSrc)) {
    const std::string from = ModuleOf(inc.file), to = ModuleOf(inc.target);
    graph[from];
    if (from != to) graph[from].insert(to);
  }
  for (const std::vector<std::string>& circle : Circles(graph)) {
    std::string names;
    for (const std::string& m : circle) names += " " + m;
    ADD_FAILURE() << "these modules include each other in a circle:" << names;
  }
}

// The checks above must see what they guard against: an upward edge and a circle in a small tree.
TEST(Layers, TheChecksSeeAnUpwardEdgeAndACircle) {
  EXPECT_EQ(LayerOf("core/globals.h"), 1);
  EXPECT_EQ(LayerOf("main.cpp"), 6);
  EXPECT_EQ(LayerOf("tests/x.h"), -1);
  std::map<std::string, std::set<std::string>> graph = {
      {"media/a", {"media/b"}}, {"media/b", {"media/c"}}, {"media/c", {"media/a"}}, {"media/d", {"media/a"}}};
  const auto circles = Circles(graph);
  ASSERT_EQ(circles.size(), 1u);
  EXPECT_EQ(std::set<std::string>(circles[0].begin(), circles[0].end()),
            (std::set<std::string>{"media/a", "media/b", "media/c"}));
}

TEST(Layers, OnlyThePlatformLayerIncludesSdl) {
  for (const std::string& line : SdlIncludesOutside(TOVEK_SOURCE_DIR, kSdlScanned, kSdlAllowed))
    ADD_FAILURE() << line << "  (SDL belongs to src/platform: use the platform services)";
}

TEST(Layers, TheSdlCheckSeesEveryFormOfTheInclude) {
  struct Case {
    const char* line;
    bool sdl;
  } cases[] = {
      {"#include <SDL.h>", true},           {"  #  include \"SDL_video.h\"", true},
      {"#include <SDL2/SDL_events.h>", true}, {"#include \"platform/sdl_events.h\"", false},
      {"#include <vector>", false},          {"// #include <SDL.h> in a comment", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IncludesSdl(c.line), c.sdl) << c.line;

  // In a small tree: the file outside the allowed folder is named with its line.
  const fs::path root = fs::temp_directory_path() / ("tovek_layers_" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "src/platform");
  fs::create_directories(root / "src/app");
  std::ofstream(root / "src/platform/ok.cpp") << "#include <SDL.h>\n";
  std::ofstream(root / "src/app/bad.cpp") << "#include \"app/x.h\"\n\n#include <SDL.h>\n";
  std::ofstream(root / "src/app/notes.txt") << "#include <SDL.h>\n";
  const std::vector<std::string> found = SdlIncludesOutside(root, {"src"}, {"src/platform"});
  fs::remove_all(root);
  EXPECT_EQ(found, std::vector<std::string>{"src/app/bad.cpp:3: #include <SDL.h>"});
}
