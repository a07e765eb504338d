// The program's icon, the drawing of its package, for its windows, the task
// bar and the tray.
#pragma once

#include <QIcon>

QIcon ProgramIcon();
