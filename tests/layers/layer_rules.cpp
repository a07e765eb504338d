/*
 * Turns the table text into a map from folder to rule, then scans a source text line by line and
 * collects the includes its folder's rule does not allow. A broken table throws, while a forbidden
 * include is only recorded, so one pass reports them all. Which Qt module holds a header is left
 * to the caller's function, so nothing here touches the disk.
 */
#include "tests/layers/layer_rules.h"

#include <regex>
#include <sstream>

namespace layers {
namespace {

std::string_view FirstComponent(std::string_view path) {
  return path.substr(0, path.find('/'));
}

// The longest folder of the table that holds `path`, or nullptr.
const EdgeTable::value_type* FolderOf(const EdgeTable& table,
                                      std::string_view path) {
  const EdgeTable::value_type* best = nullptr;
  for (const auto& entry : table) {
    const std::string& folder = entry.first;
    // The size test keeps the index below in range, and the slash test stops "toolsx/a.cpp" from
    // matching the folder "tools".
    if (path.size() > folder.size() && path.starts_with(folder) &&
        path[folder.size()] == '/' &&
        (!best || folder.size() > best->first.size()))
      best = &entry;
  }
  return best;
}

}  // namespace

EdgeTable ParseEdgeTable(std::string_view text) {
  EdgeTable table;
  std::istringstream lines{std::string(text)};
  std::string line;
  while (std::getline(lines, line)) {
    // Without a '#', find gives npos and substr keeps the whole line.
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::string folder;
    if (!(words >> folder)) continue;
    FolderRule rule;
    bool qt = false;
    for (std::string word; words >> word;) {
      if (word == "qt:")
        qt = true;
      else
        (qt ? rule.qtModules : rule.modules).insert(word);
    }
    if (!table.emplace(folder, rule).second)
      throw TableError(folder + " is listed twice");
  }
  // Checked only after the last line is read, so a folder may name a module listed further down.
  for (const auto& [folder, rule] : table)
    for (const std::string& module : rule.modules)
      if (!table.contains(module))
        throw TableError(folder + " names " + module +
                         ", which has no line of its own");
  return table;
}

std::vector<Violation> CheckFile(const EdgeTable& table, std::string_view path,
                                 std::string_view text,
                                 const QtModuleOf& qtModuleOf) {
  std::vector<Violation> found;
  const auto* folder = FolderOf(table, path);
  if (!folder) {
    found.push_back({0, "its folder has no line in the table"});
    return found;
  }
  const FolderRule& rule = folder->second;
  // Just the top folder counts as own: a file in "tools/screenshot" may include
  // "tools/device_reports.h" without an edge for it.
  const std::string_view own = FirstComponent(folder->first);

  static const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  std::istringstream lines{std::string(text)};
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    std::smatch m;
    if (!std::regex_search(line, m, include)) continue;
    const std::string header = m[2];
    if (m[1] == "\"") {
      if (header.find("..") != std::string::npos) {
        found.push_back({number, "\"" + header +
                                     "\": name another module's header as "
                                     "\"module/file.h\", not by a relative "
                                     "path"});
        continue;
      }
      if (header.find('/') == std::string::npos) continue;  // its own folder
      const std::string module(FirstComponent(header));
      if (module == own || rule.modules.contains(module)) continue;
      found.push_back({number, "\"" + header + "\": " + folder->first +
                                   " may not include " + module});
    } else {
      const std::string qt = qtModuleOf(header);
      // An empty name means no Qt header, so <vector> passes even where no Qt module is listed.
      if (qt.empty() || rule.qtModules.contains(qt)) continue;
      found.push_back({number, "<" + header + ">: " + folder->first +
                                   " may not include Qt " + qt});
    }
  }
  return found;
}

}  // namespace layers
