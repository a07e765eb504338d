// The environment of a program a test starts: nothing of the real user's.
// Its home, configuration, state, data, cache and runtime folders all lie
// under `root` (named home, config, state, data, cache, runtime), so
// whatever it writes stays in the test's temporary folder.
#pragma once

#include <QProcessEnvironment>
#include <QString>

inline QProcessEnvironment ChildEnvironment(const QString& root) {
  QProcessEnvironment env;
  env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
  env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
  env.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
  env.insert(QStringLiteral("XDG_CONFIG_HOME"),
             root + QStringLiteral("/config"));
  env.insert(QStringLiteral("XDG_STATE_HOME"), root + QStringLiteral("/state"));
  env.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
  env.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/cache"));
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"),
             root + QStringLiteral("/runtime"));
  return env;
}
