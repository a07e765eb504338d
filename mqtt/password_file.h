// Reading a file that holds a secret, refusing it when other users of the
// machine can read it: the permission check and the read go through one
// open file, so the file cannot be swapped between the two.
#pragma once

#include <QByteArray>
#include <QString>

namespace mqtt {

struct SecretFile {
  enum Access { kPrivate, kExposed, kUnreadable };
  Access access = kUnreadable;
  QByteArray content;  // only when kPrivate
};

// A secret file is small: anything beyond this is not one.
inline constexpr qsizetype kLargestSecretFile = 64 * 1024;

SecretFile ReadSecretFile(const QString& file);

}  // namespace mqtt
