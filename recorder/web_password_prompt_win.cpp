/*
 * Clears the console's echo flag around each password read and compares two such reads; when
 * standard input is redirected, one plain line is taken instead.
 */
#include <windows.h>

#include <cstdio>
#include <iostream>

#include "recorder/web_password_prompt.h"

namespace recorder {
namespace {

std::string ReadLine() {
  std::string line;
  std::getline(std::cin, line);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

std::string AskHidden(HANDLE in, const char* prompt) {
  std::fputs(prompt, stderr);
  std::fflush(stderr);
  DWORD saved = 0;
  GetConsoleMode(in, &saved);
  SetConsoleMode(in, saved & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
  std::string line = ReadLine();
  SetConsoleMode(in, saved);
  std::fputs("\n", stderr);
  return line;
}

}  // namespace

std::optional<std::string> PromptPassword() {
  const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  // GetConsoleMode fails for a pipe or a file, which makes it the test for a console; mode itself
  // is not used further.
  if (!GetConsoleMode(in, &mode)) return ReadLine();
  std::string first = AskHidden(in, "Password: ");
  if (AskHidden(in, "Password again: ") != first) return std::nullopt;
  return first;
}

}  // namespace recorder
