// relay-recorder as a process of the test: started on a configuration in
// the test's folder, killed hard or stopped, and asked for its history.
#pragma once

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

// Runs the real program from a test and reads back what it recorded. This function writes an ini
// file, RecorderProcess starts the program on it, and WaitFor() follows the output for signs of
// progress. After a Kill() or Stop() the same object can be started again on the same
// configuration and database, which is how a test can see what survived. History() runs a second,
// short-lived process and passes its output through ParseCsv.
inline std::filesystem::path WriteRecorderConfig(
    const std::filesystem::path& folder, int port, const std::string& database,
    const std::string& clientId, const std::string& extra = "") {
  const auto file = folder / (clientId + ".ini");
  // The file is named after the client id, so several recorders can share a folder. `extra` comes
  // last, still inside [recorder], so bare keys in it belong to that section.
  std::ofstream(file) << "[mqtt]\nhost=127.0.0.1\nport=" << port
                      << "\nprefix=plant\n[recorder]\ndatabase=" << database
                      << "\nclientId=" << clientId << "\n"
                      << extra;
  return file;
}

// One CSV record per row, its fields unquoted.
inline std::vector<std::vector<std::string>> ParseCsv(const std::string& text) {
  // Starts with one open row, so rows.back() is valid from the first character. Fields and rows
  // are closed by separators, so the text must end with a newline for its last field to count.
  std::vector<std::vector<std::string>> rows(1);
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      // Inside quotes a doubled quote stands for one, and the second is skipped: "a ""b""" reads
      // as a "b". Commas and line breaks in quotes are plain text.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      rows.back().push_back(field);
      field.clear();
    } else if (c == '\r') {
    } else if (c == '\n') {
      rows.back().push_back(field);
      field.clear();
      rows.emplace_back();
    } else {
      field += c;
    }
  }
  // The final newline opens a row that gets no fields; it is dropped here, and empty input gives
  // no rows.
  if (rows.back().empty()) rows.pop_back();
  return rows;
}

class RecorderProcess {
 public:
  explicit RecorderProcess(std::filesystem::path config)
      : config_(std::move(config)) {}
  ~RecorderProcess() { Kill(); }

  // Started and connected to the broker.
  bool Start() {
    // Cleared so that after a restart WaitFor() cannot match a line from the earlier run.
    output_.clear();
    // Error output is merged in, so WaitFor() finds a text on either stream.
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(QStringLiteral(RELAY_RECORDER),
                   {QStringLiteral("--config"), Path()});
    return process_.waitForStarted(10000) && WaitFor("Connected to the broker");
  }
  // Waits until its output, from the start, holds `text`.
  bool WaitFor(const std::string& text, int ms = 30000) {
    QDeadlineTimer deadline(ms);
    while (output_.find(text) == std::string::npos) {
      // Once the process has ended no more output can come, so the rest is read and the answer
      // given without sitting out the deadline.
      if (process_.state() != QProcess::Running) {
        output_ += process_.readAll().toStdString();
        return output_.find(text) != std::string::npos;
      }
      // Waits in slices of 1 to 200 ms: 5000 ms left gives 200, 50 left gives 50. The lower bound
      // holds when the remaining time has reached 0.
      process_.waitForReadyRead(int(std::max<qint64>(
          1, std::min<qint64>(200, deadline.remainingTime()))));
      output_ += process_.readAll().toStdString();
      if (deadline.hasExpired()) return output_.find(text) != std::string::npos;
    }
    return true;
  }
  void Kill() {
    // Makes a second call harmless, as when the destructor follows an explicit Kill() or Stop().
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();  // SIGKILL: nothing flushed, nothing said
    process_.waitForFinished(10000);
  }
  int Stop() {
    // Asks the process to end by itself, unlike Kill(), and then collects its last output for
    // output().
    process_.terminate();
    process_.waitForFinished(30000);
    output_ += process_.readAll().toStdString();
    return process_.exitCode();
  }
  const std::string& output() const { return output_; }
  QString Path() const { return QString::fromStdString(config_.string()); }

  // `relay-recorder <command> --config ... <args>`: its exit code and output.
  int Query(const QStringList& args, std::string& out) const {
    // A process of its own, so a query can run while the recorder does. `args` must not be empty:
    // its first entry is the command and goes before --config, the others after the path.
    QProcess q;
    q.start(QStringLiteral(RELAY_RECORDER),
            QStringList{args.front(), QStringLiteral("--config"), Path()} +
                args.mid(1));
    q.waitForFinished(60000);
    out = q.readAllStandardOutput().toStdString();
    out += q.readAllStandardError().toStdString();
    return q.exitCode();
  }
  // The history as CSV rows, the header first.
  std::vector<std::vector<std::string>> History() const {
    std::string out;
    // A failed query gives no rows at all, not even the header, which sets it apart from an empty
    // history.
    if (Query({QStringLiteral("history"), QStringLiteral("--format"),
               QStringLiteral("csv")},
              out) != 0)
      return {};
    return ParseCsv(out);
  }

 private:
  std::filesystem::path config_;
  QProcess process_;
  std::string output_;
};
