#include "comm32/kept_line_flags.h"

namespace comm32 {

// Windows keeps its own device control block; nothing to carry over.
KeptLineFlags ReadKeptLineFlags(const std::string&) { return {}; }
bool RestoreKeptLineFlags(QSerialPort&, const KeptLineFlags&) { return true; }

}  // namespace comm32
