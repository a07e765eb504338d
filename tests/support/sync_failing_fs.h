// A file system on which writes succeed and syncs fail: ext4 on a loop
// device whose backing file lies in a tmpfs far smaller than the ext4. Data
// written lands in the page cache; the sync that sends it to the "disk"
// meets the full tmpfs below and fails as it would on a failing disk.
// Needs root with mount rights, loop devices and mkfs.ext4; where any is
// missing, Mount() says why and the test skips.
#pragma once

#include <sys/mount.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/small_fs.h"

class SyncFailingFilesystem {
 public:
  SyncFailingFilesystem() = default;
  SyncFailingFilesystem(const SyncFailingFilesystem&) = delete;
  SyncFailingFilesystem& operator=(const SyncFailingFilesystem&) = delete;
  ~SyncFailingFilesystem() {
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }

  // Mounts it on `at` (created), with `below` as the room for the tmpfs
  // beneath. Returns an empty text on success, else the reason.
  std::string Mount(const std::filesystem::path& at,
                    const std::filesystem::path& below) {
    if (std::string why = backing_.Mount(below, 4 << 20); !why.empty()) {
      return why;
    }
    const std::filesystem::path image = below / "disk.img";
    { std::ofstream(image, std::ios::binary).close(); }
    std::error_code error;
    std::filesystem::resize_file(image, 64 << 20, error);
    if (error) return "cannot size the disk image: " + error.message();
    std::filesystem::create_directory(at, error);
    // The paths are the test's own temporary folders.
    const std::string mkfs = "mkfs.ext4 -q -F -O ^has_journal -E nodiscard '" +
                             image.string() + "' >/dev/null 2>&1";
    if (std::system(mkfs.c_str()) != 0) return "mkfs.ext4 is not available";
    const std::string mount = "mount -o loop,errors=continue '" +
                              image.string() + "' '" + at.string() +
                              "' >/dev/null 2>&1";
    if (std::system(mount.c_str()) != 0) {
      return "cannot mount a loop device; needs root with mount rights";
    }
    at_ = at;
    mounted_ = true;
    return {};
  }

 private:
  SmallFilesystem backing_;  // unmounted after the ext4 above it
  std::filesystem::path at_;
  bool mounted_ = false;
};
