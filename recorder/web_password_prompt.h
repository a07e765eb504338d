// A new password from whoever runs `relay-recorder passwd`.
#pragma once

#include <optional>
#include <string>

namespace recorder {

// On a terminal: asked twice without echo, nullopt when the two differ.
// Otherwise the first line of standard input (for scripts).
std::optional<std::string> PromptPassword();

}  // namespace recorder
