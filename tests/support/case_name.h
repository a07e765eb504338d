// A readable name for a parameterised case made from the text it is about:
// test names hold only letters, digits and '_', so every other character is
// spelled out ("9600 " -> "9600Blank", "" -> "Empty").
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

inline std::string CaseName(std::string_view text) {
  struct Word {
    char c;
    const char* word;
  };
  static constexpr Word kWords[] = {
      {' ', "Blank"},  {'\t', "Tab"}, {'+', "Plus"}, {'-', "Minus"},
      {'$', "Dollar"}, {'.', "Dot"},  {'/', "Slash"}};
  if (text.empty()) return "Empty";
  std::string name;
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') ||
        (u >= 'a' && u <= 'z')) {
      name += c;
      continue;
    }
    const char* word = nullptr;
    for (const Word& w : kWords)
      if (w.c == c) word = w.word;
    if (word) {
      name += word;
    } else {  // any other byte by its value
      char hex[4];
      std::snprintf(hex, sizeof hex, "X%02X", u);
      name += hex;
    }
  }
  return name;
}
