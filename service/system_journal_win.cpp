#include <windows.h>

#include <cstdio>
#include <string>

#include "service/event_log_gate.h"
#include "service/system_journal.h"
#include "service/windows_service.h"

// As a service, the events an operator acts on go to Windows' Application
// event log under the source "relay-monitord" (the installer registers it
// with this program's message table, event 1 = the text as given), each as
// its plain text; the log's lines stay in the log files. In a console every
// event goes to standard error, as on Linux without a journal.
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
  const std::wstring wide = Wide(event.message);
  const wchar_t* strings[] = {wide.c_str()};
  return ReportEventW(source, EventType(event.priority), 0, kEventText, nullptr,
                      1, 0, strings, nullptr) != FALSE;
}

}  // namespace

void WriteJournalEvent(const JournalEvent& event) {
  if (windows::RunningAsService()) {
    // Events come from the station's thread only.
    static EventLogGate gate;
    if (!gate.Pass(event) || ReportToEventLog(event)) return;
  }
  std::fwrite(event.message.data(), 1, event.message.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

void WriteRefusal(const JournalEvent& event) { WriteJournalEvent(event); }

}  // namespace service
