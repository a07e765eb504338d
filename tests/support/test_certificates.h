// Certificates of the test's own, made with openssl in its folder: an
// authority (ca.pem), the broker's certificate from it for 127.0.0.1 and
// localhost (server.pem, server.key), and another authority that signed
// nothing (other.pem).
#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>
#include <filesystem>
#include <fstream>

inline bool Openssl(const std::filesystem::path& folder,
                    const QStringList& args) {
  QProcess p;
  p.setWorkingDirectory(QString::fromStdString(folder.string()));
  p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  p.setStandardOutputFile(QProcess::nullDevice());
  p.start(QStringLiteral("openssl"), args);
  return p.waitForFinished(30000) && p.exitCode() == 0;
}

// A certificate authority of the test's own, and the broker's certificate
// from it for 127.0.0.1 and localhost; another authority that signed
// nothing.
inline void MakeCertificates(const std::filesystem::path& folder) {
  const QStringList ec = {"-newkey", "ec", "-pkeyopt",
                          "ec_paramgen_curve:prime256v1", "-nodes"};
  ASSERT_TRUE(Openssl(
      folder, QStringList{"req", "-x509"} + ec +
                  QStringList{"-keyout", "ca.key", "-out", "ca.pem", "-days",
                              "2", "-subj", "/CN=Plant test CA"}));
  ASSERT_TRUE(Openssl(
      folder, QStringList{"req", "-x509"} + ec +
                  QStringList{"-keyout", "other.key", "-out", "other.pem",
                              "-days", "2", "-subj", "/CN=Other CA"}));
  ASSERT_TRUE(
      Openssl(folder, QStringList{"req"} + ec +
                          QStringList{"-keyout", "server.key", "-out",
                                      "server.csr", "-subj", "/CN=localhost"}));
  {
    std::ofstream out(folder / "san.ext");
    out << "subjectAltName=IP:127.0.0.1,DNS:localhost\n";
  }
  ASSERT_TRUE(
      Openssl(folder, {"x509", "-req", "-in", "server.csr", "-CA", "ca.pem",
                       "-CAkey", "ca.key", "-CAcreateserial", "-out",
                       "server.pem", "-days", "2", "-extfile", "san.ext"}));
}
