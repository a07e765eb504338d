// The system's trusted certificate authorities, added to an OpenSSL store:
// Windows' store of trusted roots (the machine's and the user's); elsewhere
// OpenSSL's default file and folder.
#pragma once

#include <openssl/x509.h>

#include <string>

namespace mqtt {

// False with `error` set when the system's authorities cannot be read.
bool AddSystemAuthorities(X509_STORE* store, std::string& error);

}  // namespace mqtt
