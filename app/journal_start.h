// At start: the journals of earlier runs that ended without saving go to
// the log folder, and the operator is told what went where (or why not).
#pragma once

#include <filesystem>

#include "app/platform_text.h"
#include "i18n/texts.h"

void RecoverEarlierRuns(const std::filesystem::path& journalFolder,
                        const std::filesystem::path& logDirectory,
                        i18n::Language language, const ClockText& now);
