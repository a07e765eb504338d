// layer_check --table FILE [--qt DIR]... FILE...
// Checks the includes of each FILE (paths relative to the current folder,
// the top of the sources) against the table of allowed module edges; a --qt
// folder is Qt's include folder or one of its module folders (QtWidgets).
// Prints every include the table does not allow; exits 1 when there is one.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/layers/layer_rules.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), {}};
}

// Qt module name ("Widgets") -> its header folder.
std::vector<std::pair<std::string, fs::path>> QtModuleFolders(
    const std::vector<fs::path>& dirs) {
  std::vector<std::pair<std::string, fs::path>> modules;
  auto add = [&](const fs::path& dir) {
    const std::string name = dir.filename().string();
    if (name.starts_with("Qt") && fs::is_directory(dir))
      modules.emplace_back(name.substr(2), dir);
  };
  for (const fs::path& dir : dirs) {
    if (dir.filename().string().starts_with("Qt")) {
      add(dir);
    } else if (fs::is_directory(dir)) {
      for (const auto& entry : fs::directory_iterator(dir)) add(entry.path());
    }
  }
  return modules;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path tablePath;
  std::vector<fs::path> qtDirs;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--table" && i + 1 < argc) {
      tablePath = argv[++i];
    } else if (arg == "--qt" && i + 1 < argc) {
      qtDirs.emplace_back(argv[++i]);
    } else {
      files.push_back(arg);
    }
  }
  if (tablePath.empty()) {
    std::cerr << "usage: layer_check --table FILE [--qt DIR]... FILE...\n";
    return 2;
  }
  try {
    const layers::EdgeTable table = layers::ParseEdgeTable(ReadFile(tablePath));
    const auto qtFolders = QtModuleFolders(qtDirs);
    const layers::QtModuleOf qtModuleOf =
        [&](std::string_view header) -> std::string {
      const std::string_view first = header.substr(0, header.find('/'));
      for (const auto& [module, dir] : qtFolders)
        if (first == dir.filename().string()) return module;
      if (header.find('/') != std::string_view::npos) return {};
      for (const auto& [module, dir] : qtFolders)
        if (fs::exists(dir / header)) return module;
      return {};
    };
    int count = 0;
    for (const std::string& file : files) {
      for (const layers::Violation& v :
           layers::CheckFile(table, file, ReadFile(file), qtModuleOf)) {
        std::cout << file << ':' << v.line << ": " << v.message << " ("
                  << tablePath.filename().string() << ")\n";
        ++count;
      }
    }
    return count == 0 ? 0 : 1;
  } catch (const std::exception& e) {
    std::cerr << "layer_check: " << e.what() << '\n';
    return 2;
  }
}
