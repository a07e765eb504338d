// A TLS context for a broker client that trusts the system's authorities
// (tlsUseSystemStore): Windows' certificate store of trusted roots,
// elsewhere OpenSSL's default folders; the CA file too when one is given,
// the client certificate with its key, TLS 1.2 at least, the broker's
// certificate verified and its name checked against the host connected to.
// libmosquitto, given it, uses it as it is.
#pragma once

#include <QString>
#include <string>

namespace mqtt {

struct TlsFiles {
  QString caFile;  // empty: the system's authorities alone
  QString certFile;
  QString keyFile;
};

// An OpenSSL SSL_CTX for a connection to `host`; null with `error` set
// when it cannot be made (or this build has no TLS). Release it with
// FreeTlsContext once the client holds it.
void* SystemStoreTlsContext(const QString& host, const TlsFiles& files,
                            std::string& error);
void FreeTlsContext(void* context);

}  // namespace mqtt
