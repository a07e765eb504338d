#include "comm32/trace_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "ioerror/io_error.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

TEST(TraceFile, EmptiesTheFileAndStampsEachLineWithTheTimeOfDay) {
  TempFolder temp;
  const fs::path path = temp.path() / "temp";
  std::ofstream(path) << "left from an earlier run\n";
  {
    comm32::TraceFile trace(path.string());
    trace.Line("Opening COM1 (COM1)");
    // Flushed at once: readable while the trace is open.
    EXPECT_NE(ReadFile(path).find("Opening COM1"), std::string::npos);
    trace.Line("Closed");
  }
  const std::string text = ReadFile(path);
  // Each line ends as text lines end on the platform: CR LF on Windows.
  const std::regex lines(
      "\\d\\d:\\d\\d:\\d\\d\\.\\d{3} Opening COM1 \\(COM1\\)\\r?\\n"
      "\\d\\d:\\d\\d:\\d\\d\\.\\d{3} Closed\\r?\\n");
  EXPECT_TRUE(std::regex_match(text, lines)) << text;
}

struct CreateFailure {
  const char* label;
  // Prepares the temp folder and gives the trace file's name in it.
  fs::path (*prepare)(const fs::path& folder);
  const char* message;
};
void PrintTo(const CreateFailure& c, std::ostream* os) { *os << c.label; }

class TraceFileFailure : public testing::TestWithParam<CreateFailure> {};

// The same texts as a failed save shows, on every platform.
TEST_P(TraceFileFailure, IsTheInputOutputErrorOfTheSystem) {
  TempFolder temp;
  const fs::path name = GetParam().prepare(temp.path());
  try {
    comm32::TraceFile trace(name.string());
    ADD_FAILURE() << "created " << name;
  } catch (const ioerror::EInOutError& e) {
    EXPECT_STREQ(e.what(), GetParam().message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TraceFileFailure,
    testing::Values(CreateFailure{"FolderInPlaceOfTheFile",
                                  [](const fs::path& folder) {
                                    fs::create_directory(folder / "temp");
                                    return folder / "temp";
                                  },
                                  "File access denied"},
                    CreateFailure{"MissingFolder",
                                  [](const fs::path& folder) {
                                    return folder / "missing" / "temp";
                                  },
                                  "Invalid filename"}),
    [](const testing::TestParamInfo<CreateFailure>& info) {
      return std::string(info.param.label);
    });

}  // namespace
