// The layer order of src/, read from the sources themselves: platform, core, media, render, commands,
// app, main. A file includes only headers of its own layer and of the layers below it, and no two
// modules (a .h/.cpp pair) reach each other through their includes, directly or around a circle.
#include <gtest/gtest.h>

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

std::vector<Include> QuotedIncludes(const fs::path& src) {
  static const std::regex kInclude(R"re(^\s*#\s*include\s*"([^"]+)")re");
  std::vector<Include> out;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file()) continue;
    const std::string ext = entry.path().extension().string();
    if (ext != ".h" && ext != ".cpp" && ext != ".c") continue;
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
