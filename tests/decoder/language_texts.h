// The texts each language must produce, written out here independently of
// i18n/texts.h so that a wrong character there fails a test. Where a Russian
// text must start with the Latin C (0x43) and where with the Cyrillic С
// (U+0421, bytes D0 A1), the byte is spelled out.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "i18n/texts.h"

struct LanguageTexts {
  i18n::Language language;
  const char* name;
  const char* on;   // state word of state 1
  const char* off;  // state word of state 0
  const char* startSuffix;
  const char* stopSuffix;
  std::vector<std::string> dumpTitles;
  const char* labelPrefix;  // "in#" of "in#1 - "
  const char* startMarker;
  const char* stopMarker;
  const char* emptyCell;
};

inline const LanguageTexts kLatvian{
    i18n::lgLatvian,
    "Latvian",
    "Ieslegts.",
    "Izslegts.",
    " STARTS kontroles",
    " STOP kontroles",
    {"Datu pieņemšna no UK"},
    "ievads#",
    " STARTS kontroles",
    " STOP kontroles",
    "Atmiņas šuna ir tukša",
};

inline const LanguageTexts kRussian{
    i18n::lgRussian,
    "Russian",
    "Замкнут.",
    "Разомкнут.",
    " \x43"
    "тарт контроля",  // Latin C
    " \xD0\xA1"
    "ТОП контроля",  // Cyrillic С
    {"Прием данных с устройства УК"},
    "вывод#",
    " \x43"
    "тарт контроля",  // Latin C
    " \x43"
    "ТОП контроля",  // Latin C here too
    "Ячейка памяти пуста",
};

inline const LanguageTexts kEnglish{
    i18n::lgEnglish,
    "English",
    "Connect.",
    "Disconnect.",
    " START kontrol",
    " STOP kontrol",
    {"Reception of information UK", "Datu pieņemšna no UK"},
    "in#",
    " START kontrol",
    " STOP kontrol",
    "A memory cell is empty",
};

inline void PrintTo(const LanguageTexts& t, std::ostream* os) { *os << t.name; }

// The fixed clock of FakeHost as the status lines show it.
inline constexpr const char* kDateTime = "21.01.2010 14:05:09";
