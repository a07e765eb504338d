// A small tmpfs mounted for one test, so that a save can meet a full or a
// read-only disk. Mounting needs root with mount rights; where it is refused,
// Mount() says why and the test skips.
#pragma once

#include <errno.h>
#include <sys/mount.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <string>

class SmallFilesystem {
 public:
  SmallFilesystem() = default;
  SmallFilesystem(const SmallFilesystem&) = delete;
  SmallFilesystem& operator=(const SmallFilesystem&) = delete;
  ~SmallFilesystem() {
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }

  // Mounts a tmpfs of `bytes` on the folder `at`, creating it. Returns an
  // empty text on success, else the reason.
  std::string Mount(const std::filesystem::path& at, std::size_t bytes,
                    bool readOnly = false) {
    std::error_code ignored;
    std::filesystem::create_directory(at, ignored);
    const std::string options = "size=" + std::to_string(bytes);
    if (::mount("tmpfs", at.c_str(), "tmpfs", readOnly ? MS_RDONLY : 0,
                options.c_str()) != 0) {
      return "cannot mount a tmpfs (" + std::string(std::strerror(errno)) +
             "); needs root with mount rights";
    }
    at_ = at;
    mounted_ = true;
    return {};
  }

  // Gives the mounted file system room for `bytes` in all, keeping what it
  // holds. Returns an empty text on success, else the reason.
  std::string Grow(std::size_t bytes) {
    const std::string options = "size=" + std::to_string(bytes);
    if (::mount("tmpfs", at_.c_str(), "tmpfs", MS_REMOUNT, options.c_str()) !=
        0) {
      return "cannot remount the tmpfs (" + std::string(std::strerror(errno)) +
             ")";
    }
    return {};
  }

 private:
  std::filesystem::path at_;
  bool mounted_ = false;
};
