// relay-monitor --plant: the plant view as the whole program, with the
// settings file's broker and language.
#pragma once

#include <QString>

// Runs the plant view's event loop; the program's exit status.
int RunPlantView(const QString& settingsFile);
