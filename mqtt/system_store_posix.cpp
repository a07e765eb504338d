/*
 * Points the store at OpenSSL's default certificate locations; only OpenSSL's refusal is a
 * failure.
 */
#include "mqtt/system_store.h"

namespace mqtt {

bool AddSystemAuthorities(X509_STORE* store, std::string& error) {
  if (X509_STORE_set_default_paths(store) == 1) return true;
  error = "the system's certificate authorities cannot be read";
  return false;
}

}  // namespace mqtt
