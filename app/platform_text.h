// Date and time texts in the user's formats, and the log folder.
#pragma once

#include <QString>
#include <ctime>
#include <filesystem>
#include <string>

// One clock reading as DateText (short date) and TimeText (long time), and
// as local broken-down time (the log file's name takes its hour, minute and
// second, whatever the time format).
struct ClockText {
  std::string date;
  std::string time;
  std::tm moment{};
};

ClockText ClockTextAt(std::time_t moment);
ClockText ClockTextNow();

// "C:\kelmira\" on Windows; the folder kelmira in the user's home elsewhere.
std::filesystem::path DefaultLogDirectory();
// How the Save button names that folder: "C:\kelmira" or "~/kelmira".
QString LogFolderCaption();
