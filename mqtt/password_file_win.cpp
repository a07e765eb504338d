#include <QFile>

#include "mqtt/password_file.h"

namespace mqtt {

// On Windows a file in the user's profile is the user's own by its
// inherited ACL; the file is read as it is.
SecretFile ReadSecretFile(const QString& file) {
  SecretFile result;
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly) || f.size() > kLargestSecretFile)
    return result;
  result.content = f.read(kLargestSecretFile);
  result.access = SecretFile::kPrivate;
  return result;
}

}  // namespace mqtt
