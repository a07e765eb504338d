// Date and time texts in the user's formats, and the log folder.
#pragma once

#include <QString>
#include <filesystem>

#include "station/clock_text.h"

// "C:\kelmira\" on Windows; the folder kelmira in the user's home elsewhere.
std::filesystem::path DefaultLogDirectory();
// How the Save button names that folder: "C:\kelmira" or "~/kelmira".
QString LogFolderCaption();
