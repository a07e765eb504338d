// A PostgreSQL server of a test's (or the benchmark's) own: Debian's
// postgresql-15, initdb and pg_ctl, listening only on a Unix socket in the
// given folder. Needs no test framework.
#pragma once

#include <unistd.h>

#include <QProcess>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <fstream>
#include <string>

inline constexpr char kPostgresBin[] = "/usr/lib/postgresql/15/bin";

inline bool PostgresInstalled() {
  return std::filesystem::exists(std::string(kPostgresBin) + "/initdb") &&
         std::filesystem::exists(std::string(kPostgresBin) + "/pg_ctl");
}

// A PostgreSQL server in `folder`, started on construction and stopped
// (immediately) on destruction. connection() is a libpq key=value string.
class PostgresServer {
 public:
  explicit PostgresServer(const std::filesystem::path& folder)
      : data_(folder / "pgdata"), socket_(folder / "pgsock") {
    std::filesystem::create_directories(socket_);
    // The server refuses to run as root: the data belongs to "postgres"
    // then, and so does the socket's folder.
    asRoot_ = ::geteuid() == 0;
    if (asRoot_) {
      Run("chown", {"postgres", QString::fromStdString(folder.string())});
      Run("chown", {"postgres", QString::fromStdString(socket_.string())});
    }
    if (!Pg("initdb", {"-D", Str(data_), "-U", "recorder", "-A", "trust",
                       "--no-sync", "-E", "UTF8", "--locale", "C"})) {
      return;
    }
    {
      std::ofstream conf(data_ / "postgresql.conf", std::ios::app);
      conf << "listen_addresses = ''\n"
           << "unix_socket_directories = '" << socket_.string() << "'\n"
           << "fsync = off\nsynchronous_commit = off\nfull_page_writes = off\n"
           << "max_connections = 40\nshared_buffers = 32MB\n";
    }
    started_ = Pg("pg_ctl", {"-D", Str(data_), "-l", Str(data_ / "log"), "-w",
                             "-t", "60", "start"});
    if (started_) {
      started_ = Pg(std::string(kPostgresBin) + "/createdb",
                    {"-h", Str(socket_), "-U", "recorder", "plant"}, true);
    }
  }
  ~PostgresServer() {
    if (started_)
      Pg("pg_ctl", {"-D", Str(data_), "-m", "immediate", "-w", "stop"});
  }
  bool started() const { return started_; }
  const std::string& output() const { return output_; }
  std::string connection() const {
    // Quoted: a temporary folder's name may hold a space.
    std::string host;
    for (const char c : socket_.string()) {
      if (c == '\'' || c == '\\') host += '\\';
      host += c;
    }
    return "host='" + host + "' user=recorder dbname=plant";
  }

 private:
  static QString Str(const std::filesystem::path& p) {
    return QString::fromStdString(p.string());
  }
  bool Run(const QString& program, const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    const bool ok = p.waitForFinished(120000) &&
                    p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    output_ += p.readAll().toStdString();
    return ok;
  }
  bool Pg(const std::string& tool, QStringList args, bool fullPath = false) {
    const QString program = QString::fromStdString(
        fullPath ? tool : std::string(kPostgresBin) + "/" + tool);
    if (!asRoot_) return Run(program, args);
    args.prepend(program);
    args = QStringList{"-u", "postgres", "--"} + args;
    return Run("runuser", args);
  }

  std::filesystem::path data_, socket_;
  bool asRoot_ = false;
  bool started_ = false;
  std::string output_;
};
