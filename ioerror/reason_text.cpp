/*
 * Turns an error into a sentence for the user: KindOf sorts the number, TextsOf finds that kind's
 * texts, and the language picks one. Without a kind, the error's own text is shown untranslated.
 */
#include "ioerror/reason_text.h"

#include "ioerror/error_kind.h"
#include "ioerror/io_error.h"

namespace ioerror {

namespace {

const i18n::PerLanguage<i18n::Text>* TextsOf(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::kReadOnly:
      return &i18n::ReadOnlyReason;
    case ErrorKind::kMissingFolder:
      return &i18n::MissingFolderReason;
    case ErrorKind::kAccessDenied:
      return &i18n::AccessDeniedReason;
    case ErrorKind::kDiskFull:
      return &i18n::DiskFullReason;
    case ErrorKind::kTooManyOpenFiles:
      return &i18n::TooManyOpenFilesReason;
    // Null tells both ReasonText overloads to fall back.
    case ErrorKind::kOther:
      break;
  }
  return nullptr;
}

}  // namespace

std::string ReasonText(int code, i18n::Language language) {
  if (const auto* texts = TextsOf(KindOf(code))) {
    return std::string((*texts)[language]);
  }
  return IoError(code).what();
}

std::string ReasonText(const std::exception& error, i18n::Language language) {
  const auto* io = dynamic_cast<const EInOutError*>(&error);
  // Code 0 marks a failure without a system number, as BackgroundSync makes from other exceptions.
  if (io && io->code() != 0) {
    if (const auto* texts = TextsOf(KindOf(io->code()))) {
      return std::string((*texts)[language]);
    }
  }
  return error.what();
}

}  // namespace ioerror
