// Whether the service can write its files into a folder, asked before the
// station starts so that a configuration naming a folder it cannot write
// is refused at once.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace service {

// Nothing when files can be made in `folder`; else the system's reason.
std::optional<std::string> FolderNotWritable(
    const std::filesystem::path& folder);

}  // namespace service
