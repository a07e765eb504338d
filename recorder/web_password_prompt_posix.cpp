/*
 * Turns the terminal's echo off around each password read through termios, and compares two such
 * reads; input that is no terminal is read as one plain line.
 */
#include <termios.h>
#include <unistd.h>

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

std::string AskHidden(const char* prompt) {
  std::fputs(prompt, stderr);
  std::fflush(stderr);
  termios saved{};
  tcgetattr(STDIN_FILENO, &saved);
  termios quiet = saved;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  // TCSAFLUSH drops what was typed before the echo went off, so early keys don't become part of
  // the password.
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  std::string line = ReadLine();
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
  std::fputs("\n", stderr);
  return line;
}

}  // namespace

std::optional<std::string> PromptPassword() {
  if (!isatty(STDIN_FILENO)) return ReadLine();
  std::string first = AskHidden("Password: ");
  if (AskHidden("Password again: ") != first) return std::nullopt;
  return first;
}

}  // namespace recorder
