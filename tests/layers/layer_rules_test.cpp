#include "tests/layers/layer_rules.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using layers::CheckFile;
using layers::EdgeTable;
using layers::ParseEdgeTable;
using layers::TableError;

// A small table of the real one's shape.
constexpr const char* kTable = R"(
# folder          may include     Qt
app               station decoder comm32  qt: Core Gui Widgets
station           decoder comm32  qt: Core
comm32            ioerror         qt: Core SerialPort
decoder                           # no Qt at all
ioerror
tools
tools/screenshot  app             qt: Widgets
)";

std::string QtModule(std::string_view header) {
  static const std::map<std::string, std::string, std::less<>> modules = {
      {"QString", "Core"},
      {"QSerialPort", "SerialPort"},
      {"QWidget", "Widgets"},
      {"QPixmap", "Gui"},
      {"QtWidgets/QLabel", "Widgets"}};
  const auto it = modules.find(header);
  return it == modules.end() ? std::string() : it->second;
}

// The first violation's message, or "" when the file passes.
std::string Verdict(std::string_view path, std::string_view text) {
  const auto found = CheckFile(ParseEdgeTable(kTable), path, text, QtModule);
  return found.empty() ? std::string() : found.front().message;
}

TEST(LayerRules, AllowsOnlyTheListedEdges) {
  struct Case {
    const char* path;
    const char* text;
    const char* verdict;  // "" = allowed
  };
  const Case cases[] = {
      // Own module, a listed edge, the same folder, the standard library.
      {"comm32/a.cpp", "#include \"comm32/b.h\"", ""},
      {"comm32/a.cpp", "#include \"ioerror/io_error.h\"", ""},
      {"comm32/a.cpp", "#include \"a.moc\"", ""},
      {"decoder/a.h", "#include <vector>", ""},
      // An edge that is not listed, in either direction, however spelled.
      {"comm32/a.cpp", "#include \"decoder/x.h\"",
       "\"decoder/x.h\": comm32 may not include decoder"},
      {"ioerror/a.cpp", "#include \"comm32/tcomm32.h\"",
       "\"comm32/tcomm32.h\": ioerror may not include comm32"},
      {"comm32/a.cpp", "  #  include   \"decoder/x.h\"  // why",
       "\"decoder/x.h\": comm32 may not include decoder"},
      {"comm32/a.cpp", "#include \"../decoder/x.h\"",
       "\"../decoder/x.h\": name another module's header as "
       "\"module/file.h\", not by a relative path"},
      // Qt: only the listed Qt modules, in both forms of the name.
      {"comm32/a.h", "#include <QString>\n#include <QSerialPort>", ""},
      {"comm32/a.h", "#include <QWidget>",
       "<QWidget>: comm32 may not include Qt Widgets"},
      {"comm32/a.h", "#include <QtWidgets/QLabel>",
       "<QtWidgets/QLabel>: comm32 may not include Qt Widgets"},
      {"decoder/a.h", "#include <QString>",
       "<QString>: decoder may not include Qt Core"},
      {"app/a.cpp", "#include <QPixmap>\n#include <QWidget>", ""},
      // The engine runs without a display: no widget, no window of its own.
      {"app/a.cpp", "#include \"station/station.h\"", ""},
      {"station/a.cpp", "#include <QString>\n#include \"comm32/tcomm32.h\"",
       ""},
      {"station/a.cpp", "#include <QWidget>",
       "<QWidget>: station may not include Qt Widgets"},
      {"station/a.cpp", "#include \"app/Unit1.h\"",
       "\"app/Unit1.h\": station may not include app"},
      // A file belongs to the longest listed folder that holds it.
      {"tools/screenshot/s.cpp", "#include \"app/Unit1.h\"", ""},
      {"tools/screenshot/s.cpp", "#include \"tools/device_reports.h\"", ""},
      {"tools/screenshot/s.cpp", "#include <QPixmap>",
       "<QPixmap>: tools/screenshot may not include Qt Gui"},
      {"tools/simulator.cpp", "#include \"app/Unit1.h\"",
       "\"app/Unit1.h\": tools may not include app"},
      // A folder the table does not know is an error, not a free pass.
      {"packaging/a.cpp", "", "its folder has no line in the table"},
      {"toolsx/a.cpp", "", "its folder has no line in the table"},
      {"top.cpp", "", "its folder has no line in the table"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Verdict(c.path, c.text), c.verdict) << c.path << ": " << c.text;
}

TEST(LayerRules, NamesTheLineOfEveryForbiddenInclude) {
  const auto found = CheckFile(ParseEdgeTable(kTable), "decoder/a.cpp",
                               "#include \"decoder/a.h\"\n"
                               "#include \"comm32/tcomm32.h\"\n"
                               "\n"
                               "#include <QString>\n",
                               QtModule);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].line, 2);
  EXPECT_EQ(found[1].line, 4);
}

TEST(LayerRules, TableListsEachFolderOnceAndOnlyKnownModules) {
  const auto table = ParseEdgeTable("a b qt: Core  # comment\nb\n");
  EXPECT_EQ(table.at("a").modules, std::set<std::string>{"b"});
  EXPECT_EQ(table.at("a").qtModules, std::set<std::string>{"Core"});
  EXPECT_TRUE(table.at("b").modules.empty());
  EXPECT_THROW(ParseEdgeTable("a\na\n"), TableError);
  EXPECT_THROW(ParseEdgeTable("a b\n"), TableError);
}

}  // namespace
