// The rules of which module may include which, read from the table of
// allowed edges (module_edges.txt at the top of the sources).
#pragma once

#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace layers {

// One line of the table: what the files of a folder may include.
struct FolderRule {
  std::set<std::string> modules;    // "module/..." includes beyond its own
  std::set<std::string> qtModules;  // "Core", "Widgets", ...
};

// Folder ("app", "tools/screenshot") -> its rule.
using EdgeTable = std::map<std::string, FolderRule, std::less<>>;

class TableError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Parses the table. A line is a folder, the modules it may include and,
// after "qt:", the Qt modules it may include; '#' starts a comment. Throws
// TableError for a folder listed twice or a module that is not listed.
EdgeTable ParseEdgeTable(std::string_view text);

// The Qt module ("Widgets") that holds a header ("QLineEdit"), or "" when
// the header is no Qt header.
using QtModuleOf = std::function<std::string(std::string_view header)>;

struct Violation {
  int line;             // 1-based; 0 for the file as a whole
  std::string message;  // what is not allowed, for the developer
};

// Every include of `text` (the contents of the file at `path`, relative to
// the top of the sources) that the table does not allow.
std::vector<Violation> CheckFile(const EdgeTable& table, std::string_view path,
                                 std::string_view text,
                                 const QtModuleOf& qtModuleOf);

}  // namespace layers
