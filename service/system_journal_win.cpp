#include <windows.h>

#include <cstdio>
#include <string>

#include "service/system_journal.h"
#include "service/windows_service.h"

// As a service, the events go to Windows' Application event log under the
// source "relay-monitord" (the installer registers it with this program's
// message table, event 1 = the text as given). In a console they go to
// standard error, as on Linux without a journal.
namespace service {

namespace {

constexpr DWORD kEventText = 1;  // relay-monitord.mc

std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int size = MultiByteToWideChar(
      CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                      wide.data(), size);
  return wide;
}

WORD EventType(Priority priority) {
  switch (priority) {
    case Priority::kError:
      return EVENTLOG_ERROR_TYPE;
    case Priority::kWarning:
      return EVENTLOG_WARNING_TYPE;
    default:
      return EVENTLOG_INFORMATION_TYPE;
  }
}

bool ReportToEventLog(const JournalEvent& event) {
  static const HANDLE source = RegisterEventSourceW(nullptr, L"relay-monitord");
  if (source == nullptr) return false;
  // The log line first, then the fields to find it by, one a line.
  std::string text = event.message;
  const std::vector<std::string> fields = JournalFields(event);
  for (std::size_t i = 1; i < fields.size(); ++i) text += "\r\n" + fields[i];
  const std::wstring wide = Wide(text);
  const wchar_t* strings[] = {wide.c_str()};
  return ReportEventW(source, EventType(event.priority), 0, kEventText, nullptr,
                      1, 0, strings, nullptr) != FALSE;
}

}  // namespace

void WriteJournalEvent(const JournalEvent& event) {
  if (windows::RunningAsService() && ReportToEventLog(event)) return;
  std::fwrite(event.message.data(), 1, event.message.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

}  // namespace service
