/*
 * Turns a moment into the user's date and time texts, and names the log folder for code and for
 * display. Both branches of ClockTextAt convert to local time once and fill the same three fields
 * from that result, so the two texts and the broken-down moment agree.
 */
#include "app/platform_text.h"

#include <QDir>

#ifdef _WIN32
#include <windows.h>
#endif

ClockText ClockTextAt(std::time_t moment) {
  ClockText text;
#ifdef _WIN32
  std::tm local{};
  localtime_s(&local, &moment);
  SYSTEMTIME st{};
  // std::tm counts years from 1900 and months from 0: March 2024 arrives as 124 and 2 and goes on
  // as 2024 and 3.
  st.wYear = static_cast<WORD>(local.tm_year + 1900);
  st.wMonth = static_cast<WORD>(local.tm_mon + 1);
  st.wDay = static_cast<WORD>(local.tm_mday);
  st.wHour = static_cast<WORD>(local.tm_hour);
  st.wMinute = static_cast<WORD>(local.tm_min);
  st.wSecond = static_cast<WORD>(local.tm_sec);
  wchar_t buf[128];
  int n = GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &st,
                          nullptr, buf, 128, nullptr);
  // The count includes the closing null, so 11 means 10 characters; 0 means failure and leaves the
  // text empty.
  text.date = QString::fromWCharArray(buf, n > 0 ? n - 1 : 0).toStdString();
  n = GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &st, nullptr, buf, 128);
  text.time = QString::fromWCharArray(buf, n > 0 ? n - 1 : 0).toStdString();
  text.moment = local;
#else
  std::tm local{};
  localtime_r(&moment, &local);
  char buf[128];
  std::size_t n = std::strftime(buf, sizeof buf, "%x", &local);
  text.date.assign(buf, n);
  n = std::strftime(buf, sizeof buf, "%X", &local);
  text.time.assign(buf, n);
  text.moment = local;
#endif
  return text;
}

ClockText ClockTextNow() { return ClockTextAt(std::time(nullptr)); }

std::filesystem::path DefaultLogDirectory() {
#ifdef _WIN32
  return std::filesystem::path("C:\\kelmira\\");
#else
  return std::filesystem::path(QDir::homePath().toStdString()) / "kelmira";
#endif
}

QString LogFolderCaption() {
#ifdef _WIN32
  return QStringLiteral("C:\\kelmira");
#else
  return QStringLiteral("~/kelmira");
#endif
}
