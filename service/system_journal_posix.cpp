#include <sys/stat.h>
#include <sys/uio.h>
// The entries name no source file of ours: the build folder is nobody's
// business, and the same build gives the same binary.
#define SD_JOURNAL_SUPPRESS_LOCATION
#include <systemd/sd-journal.h>

#include <cstdio>

#include "service/system_journal.h"

namespace service {

namespace {

// sd_journal_send() succeeds silently where no journal listens; whether one
// does is told by its socket.
bool JournalListens() {
  struct stat socket {};
  return ::stat("/run/systemd/journal/socket", &socket) == 0 &&
         S_ISSOCK(socket.st_mode);
}

}  // namespace

void WriteJournalEvent(const JournalEvent& event) {
  if (JournalListens()) {
    const std::vector<std::string> fields = JournalFields(event);
    std::vector<iovec> parts;
    parts.reserve(fields.size());
    for (const std::string& f : fields) {
      // The journal's native protocol takes any bytes in a value, line
      // breaks included.
      parts.push_back({const_cast<char*>(f.data()), f.size()});
    }
    if (sd_journal_sendv(parts.data(), static_cast<int>(parts.size())) >= 0) {
      return;
    }
  }
  const std::string lines = StandardErrorLines(event);
  std::fwrite(lines.data(), 1, lines.size(), stderr);
  std::fflush(stderr);
}

void WriteRefusal(const JournalEvent& event) {
  std::fprintf(stderr, "%s\n", event.message.c_str());
}

}  // namespace service
