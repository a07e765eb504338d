/*
 * Judges type, size and mode with fstat on the opened descriptor, then reads up to the size found;
 * content is filled only on the last path.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include "mqtt/password_file.h"

namespace mqtt {

SecretFile ReadSecretFile(const QString& file) {
  SecretFile result;
  const int fd =
      ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return result;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      st.st_size > kLargestSecretFile) {
    ::close(fd);
    return result;
  }
  if (st.st_mode & S_IROTH) {
    ::close(fd);
    result.access = SecretFile::kExposed;
    return result;
  }
  QByteArray content(static_cast<qsizetype>(st.st_size), '\0');
  qsizetype got = 0;
  // One read may return fewer bytes than asked, so got advances until the fstat size is reached.
  while (got < content.size()) {
    const ssize_t n = ::read(fd, content.data() + got,
                             static_cast<size_t>(content.size() - got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += n;
  }
  ::close(fd);
  // A file that shrank meanwhile leaves unread zero bytes, cut here.
  content.truncate(got);
  result.access = SecretFile::kPrivate;
  result.content = content;
  return result;
}

}  // namespace mqtt
