/*
 * Answers for a build without TLS: unsupported, and no failure reason.
 */
#include "mqtt/tls_support.h"

namespace mqtt {

bool TlsBuiltIn() { return false; }

std::string TakeTlsFailure() { return {}; }

}  // namespace mqtt
