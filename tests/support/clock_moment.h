// A moment of the clock by its time of day, as a save's file name takes it.
#pragma once

#include <ctime>

inline std::tm At(int hour, int minute, int second) {
  std::tm t{};
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}
