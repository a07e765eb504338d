#pragma once

#include <string>

namespace mqtt {

// Whether this build's libmosquitto speaks TLS. Without it (the Windows
// build has no OpenSSL) a TLS setting is refused, never silently dropped.
bool TlsBuiltIn();

// Why the last TLS handshake on this thread failed, as OpenSSL says it;
// empty when it says nothing (or there is no TLS). Clears the reason.
std::string TakeTlsFailure();

}  // namespace mqtt
