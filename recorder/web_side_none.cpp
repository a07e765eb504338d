/*
 * Answers for the page in a build without cpp-httplib: starting it and the passwd command both
 * fail with a message, and the metrics text is empty.
 */
#include <cstdio>

#include "recorder/web_side.h"

namespace recorder {

std::unique_ptr<WebSide> StartWebSide(const RecorderConfig&, const BrokerLogin&,
                                      std::string& problem) {
  problem =
      "this relay-recorder is built without its page (no cpp-httplib); "
      "remove [recorder] listen";
  return nullptr;
}

int RunPasswdCommand(const std::string&, const std::string&) {
  std::fputs("relay-recorder: this build has no page, so no accounts\n",
             stderr);
  return 1;
}

std::string RecorderMetrics(const RecorderStats&, std::uint64_t) { return {}; }

}  // namespace recorder
