/*
 * Formats local times by the Windows user's locale and returns them as UTF-8. A std::tm becomes a
 * SYSTEMTIME, is formatted into a wide buffer and then converted; the time zone matters only in
 * LocalTimeOf.
 */
#include <windows.h>

#include "station/clock_text.h"

namespace {

// `n` wide characters as UTF-8.
std::string Utf8(const wchar_t* text, int n) {
  // A format call that fails returns 0, so its caller passes -1 and gets an empty text.
  if (n <= 0) return {};
  // The first call only measures; as `n` leaves out the terminating null, the result holds none
  // either.
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, text, n, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  if (size > 0) {
    WideCharToMultiByte(CP_UTF8, 0, text, n, out.data(), size, nullptr,
                        nullptr);
  }
  return out;
}

}  // namespace

std::tm LocalTimeOf(std::time_t moment) {
  std::tm local{};
  localtime_s(&local, &moment);
  return local;
}

namespace {

// std::tm counts years from 1900 and months from 0: tm_year 124 and tm_mon 0 become 2024 and 1.
SYSTEMTIME SystemTimeOf(const std::tm& local) {
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(local.tm_year + 1900);
  st.wMonth = static_cast<WORD>(local.tm_mon + 1);
  st.wDay = static_cast<WORD>(local.tm_mday);
  st.wHour = static_cast<WORD>(local.tm_hour);
  st.wMinute = static_cast<WORD>(local.tm_min);
  st.wSecond = static_cast<WORD>(local.tm_sec);
  return st;
}

}  // namespace

ClockText ClockTextOf(const std::tm& local) {
  ClockText text;
  const SYSTEMTIME st = SystemTimeOf(local);
  wchar_t buf[128];
  // The counts include the terminating null.
  int n = GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &st,
                          nullptr, buf, 128, nullptr);
  text.date = Utf8(buf, n - 1);
  n = GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &st, nullptr, buf, 128);
  text.time = Utf8(buf, n - 1);
  text.moment = local;
  return text;
}

std::string ClockOfDayText(const std::tm& local, bool seconds) {
  const SYSTEMTIME st = SystemTimeOf(local);
  wchar_t buf[128];
  const int n =
      GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, seconds ? 0 : TIME_NOSECONDS,
                      &st, nullptr, buf, 128);
  return Utf8(buf, n - 1);
}
