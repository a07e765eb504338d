// How the station tells a failure that no caller is waiting for (an
// auto-save, a lost line with reconnect off, the journal): the message in
// UTF-8, its full stop not yet added. The window shows it in a box, the
// service writes it to the system's journal.
#pragma once

#include <functional>
#include <string>

using MessageSink = std::function<void(const std::string& message)>;
