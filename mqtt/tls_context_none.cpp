/*
 * Refuses each request for a context with an error, so freeing has nothing to do.
 */
#include "mqtt/tls_context.h"

namespace mqtt {

void* SystemStoreTlsContext(const QString&, const TlsFiles&,
                            std::string& error) {
  error = "TLS is not built in";
  return nullptr;
}

void FreeTlsContext(void*) {}

}  // namespace mqtt
