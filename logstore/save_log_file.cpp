#include "logstore/save_log_file.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

#include "logstore/atomic_save.h"
#include "logstore/journal_file.h"
#include "logstore/new_file.h"

namespace logstore {

namespace {

// Large enough that a million lines take a few dozen system calls.
constexpr std::size_t kBufferSize = std::size_t{1} << 20;

constexpr std::string_view kCrLf = "\r\n";

bool FileNameCanHold(unsigned char c) {
  return c >= 0x20 && c != 0x7f && !std::strchr("/\\:*?\"<>|", c);
}

// Gathers small pieces into one large buffer; what does not fit is written
// through.
class BufferedWriter {
 public:
  explicit BufferedWriter(NewFile& file)
      : file_(file),
        buffer_(std::make_unique_for_overwrite<char[]>(kBufferSize)) {}

  void Put(std::string_view text) {
    if (kBufferSize - used_ < text.size()) {
      Flush();
      if (text.size() >= kBufferSize) {
        file_.Write(text.data(), text.size());
        return;
      }
    }
    if (text.empty()) return;
    std::memcpy(buffer_.get() + used_, text.data(), text.size());
    used_ += text.size();
  }

  // The line, then CR LF.
  void PutLine(std::string_view line) {
    if (kBufferSize - used_ >= line.size() + kCrLf.size()) {
      char* at = buffer_.get() + used_;
      if (!line.empty()) std::memcpy(at, line.data(), line.size());
      std::memcpy(at + line.size(), kCrLf.data(), kCrLf.size());
      used_ += line.size() + kCrLf.size();
      return;
    }
    Put(line);
    Put(kCrLf);
  }

  void Flush() {
    file_.Write(buffer_.get(), used_);
    used_ = 0;
  }

 private:
  NewFile& file_;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
};

}  // namespace

std::string LogFileName(std::string_view dateText, const std::tm& moment,
                        int copy) {
  std::string name;
  name.reserve(dateText.size() + 20);
  for (const char c : dateText) {
    name += FileNameCanHold(static_cast<unsigned char>(c)) ? c : '-';
  }
  char time[32];
  std::snprintf(time, sizeof time, ".%02d.%02d.%02d.txt", moment.tm_hour,
                moment.tm_min, moment.tm_sec);
  name += time;
  return CopyName(name, copy);
}

std::filesystem::path SaveLogFile(const std::filesystem::path& logDirectory,
                                  std::string_view dateText,
                                  const std::tm& moment, const LogLines& lines,
                                  const CommitMark& mark) {
  // The file goes into the folder as given, whatever the current directory
  // was or becomes below.
  std::error_code ignored;
  std::filesystem::path folder =
      std::filesystem::absolute(logDirectory, ignored);
  if (folder.empty()) folder = logDirectory;

  // The folder becomes the current directory, so that files the program
  // opens by a bare name (the serial trace) land there. When it cannot be
  // entered it is created, one level; a folder that can be neither shows as
  // the failure to create the file.
  std::error_code notEntered;
  std::filesystem::current_path(folder, notEntered);
  if (notEntered) {
    try {
      CreateFolder(folder);
    } catch (const std::exception&) {
    }
  }

  return WriteLogFile(
      folder, LogFileName(dateText, moment),
      [&lines](NewFile& file) {
        BufferedWriter out(file);
        lines.ForEachLine([&out](std::string_view line) { out.PutLine(line); });
        out.Flush();
      },
      mark);
}

}  // namespace logstore
