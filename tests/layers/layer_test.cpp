// The layers of src/ point downward only. Every include of src/ is read and checked against the
// allowed matrix, so an include that runs back up is named (file and line) even where the build's
// include folders would not catch it (a relative path, an include of a backend).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Lowest first: a file may include its own layer and any layer before it.
const std::vector<std::string> layers = {"platform", "rules",   "services", "bonus",
                                         "shell",    "machine", "driver"};
// The backends of the platform: they may use the platform only (and their own folder). The
// entry points that choose a backend and start the game live outside src/ (tools/), so no file
// here may include a layer above its own.
const std::vector<std::string> backends = {"platform/headless", "platform/web"};

struct Place {
  std::string layer;    // a name of `layers`, or empty when the path names none
  std::string backend;  // the backend folder it lies in, if any
};

bool startsWith(const std::string& s, const std::string& prefix) {
  return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0 &&
         (s.size() == prefix.size() || s[prefix.size()] == '/');
}

Place placeOf(const std::string& path) {
  Place p;
  const std::string first = path.substr(0, path.find('/'));
  if (std::find(layers.begin(), layers.end(), first) != layers.end()) p.layer = first;
  for (const auto& b : backends)
    if (startsWith(path, b)) p.backend = b;
  return p;
}

int rank(const std::string& layer) {
  return static_cast<int>(std::find(layers.begin(), layers.end(), layer) - layers.begin());
}

// The reason why `file` (a path below src/) may not include `target` (as written), or empty.
std::string refusal(const std::string& file, const std::string& written) {
  // A path relative to the file's own folder (as a bare name or with ./ and ../) is resolved
  // against it; every other path is from src/.
  std::string target = written;
  if (written.find('/') == std::string::npos || startsWith(written, ".") ||
      startsWith(written, "..")) {
    target = (fs::path(file).parent_path() / written).lexically_normal().generic_string();
  }
  const Place from = placeOf(file), to = placeOf(target);
  if (to.layer.empty()) return "";  // not a header of src/ (a library's, or a test's)
  if (!from.backend.empty()) {
    if (to.layer == "platform" && (to.backend.empty() || to.backend == from.backend)) return "";
    return "a backend of the platform uses the platform only";
  }
  if (!to.backend.empty()) return "a backend is chosen at link time, by the entry points";
  if (rank(to.layer) > rank(from.layer)) return from.layer + " is below " + to.layer;
  return "";
}

struct Violation {
  std::string file;
  int line;
  std::string include;
  std::string why;
};

std::string describe(const Violation& v) {
  return v.file + ":" + std::to_string(v.line) + ": #include \"" + v.include + "\": " + v.why;
}

// Every include of the sources below `root` that the matrix refuses, in file and line order.
std::vector<Violation> violations(const fs::path& root) {
  // Quotes or angle brackets: both find a layer's header through the include folders.
  static const std::regex include(R"(^\s*#\s*include\s*["<]([^">]+)[">])");
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const auto ext = e.path().extension();
    if (e.is_regular_file() && (ext == ".h" || ext == ".cpp")) files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  std::vector<Violation> found;
  for (const auto& path : files) {
    const std::string file = path.lexically_relative(root).generic_string();
    std::ifstream in(path);
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
      std::smatch m;
      if (!std::regex_search(text, m, include)) continue;
      if (auto why = refusal(file, m[1]); !why.empty()) found.push_back({file, line, m[1], why});
    }
  }
  return found;
}

// A throw-away source tree.
class Tree {
 public:
  Tree() {
    char tmpl[] = "/tmp/slots-layers-XXXXXX";
    root_ = mkdtemp(tmpl);
  }
  ~Tree() { fs::remove_all(root_); }
  void write(const std::string& file, const std::string& text) {
    fs::create_directories((root_ / file).parent_path());
    std::ofstream(root_ / file) << text;
  }
  const fs::path& root() const { return root_; }

 private:
  fs::path root_;
};

}  // namespace

TEST(Layers, EveryIncludeOfSrcPointsDownward) {
  const auto found = violations(SLOTS_SOURCE_DIR);
  for (const auto& v : found) ADD_FAILURE() << describe(v);
  EXPECT_TRUE(found.empty());
}

TEST(Layers, AnIncludeOutsideTheMatrixIsNamedByFileAndLine) {
  struct Case {
    const char* file;
    const char* include;
    bool refused;
  };
  const Case cases[] = {
      // Downward and within a layer.
      {"machine/a.cpp", "bonus/host.h", false},
      {"machine/a.cpp", "shell/machine_page.h", false},
      {"shell/a.cpp", "services/player_profile.h", false},
      {"rules/a.cpp", "platform/json.h", false},
      {"driver/a.cpp", "shell/main.h", false},
      {"bonus/a.cpp", "bonus/host.h", false},
      {"bonus/a.cpp", "host.h", false},
      {"services/a.cpp", "gtest/gtest.h", false},
      // Upward.
      {"bonus/a.cpp", "machine/machine_screen.h", true},
      {"services/a.cpp", "shell/main.h", true},
      {"shell/a.cpp", "machine/machine_screen.h", true},
      {"machine/a.h", "driver/driver.h", true},
      {"platform/a.cpp", "rules/machine_id.h", true},
      {"rules/a.cpp", "services/config.h", true},
      {"bonus/a.cpp", "../shell/main.h", true},
      {"bonus/a.cpp", "<shell/main.h>", true},
      // Backends: the platform only; entry points choose them.
      {"platform/headless/a.cpp", "platform/runtime.h", false},
      {"platform/web/a.cpp", "platform/web/js_bridge.h", false},
      {"platform/web/a.cpp", "shell/main.h", true},
      {"platform/headless/a.cpp", "platform/web/js_bridge.h", true},
      {"platform/a.cpp", "platform/headless/headless_backend.h", true},
      {"shell/a.cpp", "platform/web/web_backend.h", true},
      // An entry point filed in src/ gets no exception.
      {"platform/web/web_main.cpp", "driver/driver.h", true},
      {"platform/web/web_main.cpp", "shell/game.h", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " includes " + c.include);
    Tree tree;
    const std::string inc =
        c.include[0] == '<' ? std::string(c.include) : "\"" + std::string(c.include) + "\"";
    tree.write(c.file, "// a file\n#include <string>\n\n  #  include " + inc + "\n");
    const auto found = violations(tree.root());
    ASSERT_EQ(found.size(), c.refused ? 1u : 0u);
    if (c.refused) {
      EXPECT_EQ(found[0].file, c.file);
      EXPECT_EQ(found[0].line, 4);
    }
  }
}
