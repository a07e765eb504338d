#include <windows.h>
// windows.h first
#include <wincrypt.h>

#include "mqtt/system_store.h"

namespace mqtt {

bool AddSystemAuthorities(X509_STORE* store, std::string& error) {
  // The trusted roots as Windows has them for this account (a service's:
  // the machine's), each as OpenSSL reads it.
  HCERTSTORE roots = CertOpenSystemStoreW(0, L"ROOT");
  if (roots == nullptr) {
    error = "the system's certificate store cannot be opened (" +
            std::to_string(GetLastError()) + ")";
    return false;
  }
  PCCERT_CONTEXT certificate = nullptr;
  while ((certificate = CertEnumCertificatesInStore(roots, certificate))) {
    if (certificate->dwCertEncodingType != X509_ASN_ENCODING) continue;
    const unsigned char* der = certificate->pbCertEncoded;
    X509* x509 =
        d2i_X509(nullptr, &der, static_cast<long>(certificate->cbCertEncoded));
    if (x509 == nullptr) continue;     // one OpenSSL cannot read
    X509_STORE_add_cert(store, x509);  // a duplicate is no error
    X509_free(x509);
  }
  CertCloseStore(roots, 0);
  return true;
}

}  // namespace mqtt
