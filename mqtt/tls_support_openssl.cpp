/*
 * Turns this thread's oldest queued OpenSSL error into text and drops the rest, for builds with
 * TLS.
 */
#include <openssl/err.h>

#include "mqtt/tls_support.h"

namespace mqtt {

bool TlsBuiltIn() { return true; }

std::string TakeTlsFailure() {
  const unsigned long tls = ERR_get_error();
  std::string reason;
  if (tls != 0) {
    char text[256];
    ERR_error_string_n(tls, text, sizeof text);
    reason = text;
  }
  ERR_clear_error();
  return reason;
}

}  // namespace mqtt
