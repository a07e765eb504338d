// The log folder of one save test, in a fresh temporary folder, and what a
// saved file must hold.
#pragma once

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "logstore/save_log_file.h"
#include "tests/support/clock_moment.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"

namespace save_test {

namespace fs = std::filesystem;
using ioerror::EInOutError;
using logstore::LogLines;
using logstore::SaveLogFile;

inline void Fill(LogLines& store, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) store.Append(line);
}

class SaveLogFileTest : public testing::Test {
 protected:
  fs::path Save(const std::vector<std::string>& lines) {
    LogLines store;
    Fill(store, lines);
    return SaveLogFile(folder_, "21.01.2010", At(14, 5, 9), store);
  }

  TempFolder temp_;
  fs::path folder_ = temp_.path() / "kelmira";
};

// Runs the save and expects it to fail with `message` and `code`.
template <typename Save>
void ExpectFailure(Save save, const std::string& message, int code) {
  try {
    save();
    ADD_FAILURE() << "the save succeeded; expected \"" << message << "\"";
  } catch (const EInOutError& e) {
    EXPECT_EQ(std::string(e.what()), message);
    EXPECT_EQ(e.code(), code);
  }
}

}  // namespace save_test
