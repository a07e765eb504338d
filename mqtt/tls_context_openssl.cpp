/*
 * Builds the client's TLS context step by step; the first step that fails frees the context and
 * leaves its reason in `error`. Trust is set first (the system's authorities, then the CA file),
 * then the client certificate with its key, then the check of the broker's name. The caller owns
 * the result until FreeTlsContext.
 */
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include "mqtt/system_store.h"
#include "mqtt/tls_context.h"

namespace mqtt {

namespace {

// Adds the oldest queued OpenSSL error to `what`, then empties the queue so that a later failure
// does not report this one's leftovers.
std::string Failure(const char* what) {
  std::string reason = what;
  if (const unsigned long e = ERR_get_error(); e != 0) {
    char text[256];
    ERR_error_string_n(e, text, sizeof text);
    reason += std::string(" (") + text + ")";
  }
  ERR_clear_error();
  return reason;
}

}  // namespace

void* SystemStoreTlsContext(const QString& host, const TlsFiles& files,
                            std::string& error) {
  SSL_CTX* context = SSL_CTX_new(TLS_client_method());
  if (context == nullptr) {
    error = Failure("no TLS context");
    return nullptr;
  }
  const auto fail = [&](const char* what) -> void* {
    error = Failure(what);
    SSL_CTX_free(context);
    return nullptr;
  };
  SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
  SSL_CTX_set_options(context, SSL_OP_NO_COMPRESSION);
  // AddSystemAuthorities has already set `error`, which `fail` would overwrite. The store belongs
  // to the context and is not freed here.
  if (!AddSystemAuthorities(SSL_CTX_get_cert_store(context), error)) {
    SSL_CTX_free(context);
    return nullptr;
  }
  if (!files.caFile.isEmpty() &&
      SSL_CTX_load_verify_file(context,
                               files.caFile.toLocal8Bit().constData()) != 1)
    return fail("the CA file cannot be read");
  if (!files.certFile.isEmpty()) {
    if (SSL_CTX_use_certificate_chain_file(
            context, files.certFile.toLocal8Bit().constData()) != 1)
      return fail("the client certificate cannot be read");
    // The key comes after the certificate because the check compares it with the one already
    // loaded.
    if (SSL_CTX_use_PrivateKey_file(context,
                                    files.keyFile.toLocal8Bit().constData(),
                                    SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_check_private_key(context) != 1)
      return fail("the client key cannot be read");
  }
  // The broker's certificate, and that it is the host's: an address is
  // matched as an address, a name as a name (no partial wildcards).
  SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
  X509_VERIFY_PARAM* param = SSL_CTX_get0_param(context);
  X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
  const QByteArray name = host.toUtf8();
  if (X509_VERIFY_PARAM_set1_ip_asc(param, name.constData()) != 1 &&
      X509_VERIFY_PARAM_set1_host(param, name.constData(),
                                  static_cast<size_t>(name.size())) != 1)
    return fail("the broker's name cannot be checked");
  // Left queued, the failed address attempt would be read as the reason of the next failure on
  // this thread.
  ERR_clear_error();  // an address it is not
  return context;
}

// Drops one reference; a client that took its own keeps the context alive.
void FreeTlsContext(void* context) {
  SSL_CTX_free(static_cast<SSL_CTX*>(context));
}

}  // namespace mqtt
