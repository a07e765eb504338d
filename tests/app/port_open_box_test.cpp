// The box of a port that does not open: the program's own message first, then
// our second line in the current language with the port as the system was given
// it and why it did not open, for each cause made real: a name with no
// device, a port another program has open, a port another program holds
// locked, a port the user may not open.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSerialPort>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "comm32/tcomm32.h"
#include "i18n/format.h"
#include "i18n/operator_texts.h"
#include "tests/support/pty_pair.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

struct Shown {
  std::string message;
  std::string detail;
};

class PortOpenBox : public ::testing::Test {
 protected:
  PortOpenBox() {
    WindowOptions options;
    options.logDirectory = temp_.path() / "kelmira";
    options.showError = [this](const QString& m) {
      shown_.push_back({m.toStdString(), {}});
    };
    options.showErrorWithDetail = [this](const QString& m, const QString& d) {
      shown_.push_back({m.toStdString(), d.toStdString()});
    };
    form_ = std::make_unique<TForm1>(options);
  }

  // Start COM on `port`, which must fail with the box.
  Shown StartOn(const std::string& port) {
    form_->Edit9->setText(QString::fromStdString(port));
    shown_.clear();
    form_->Button1->click();
    EXPECT_FALSE(form_->Station().Comm()->IsOpen());
    EXPECT_TRUE(form_->Button1->isVisibleTo(form_.get()));
    EXPECT_EQ(shown_.size(), 1u);
    return shown_.empty() ? Shown{} : shown_.front();
  }
  static std::string Line(i18n::Language language, const std::string& port,
                          i18n::Text reason) {
    return i18n::FormatText(i18n::PortOpenDetailFormat[language],
                            {port, reason});
  }

  TempFolder temp_;
  std::vector<Shown> shown_;
  std::unique_ptr<TForm1> form_;
};

TEST_F(PortOpenBox, TheSecondLineNamesThePortAndTheCauseInEachLanguage) {
  PtyPair busy, locked, denied;
  // Another program has it open (Qt's serial port, as another monitor of an
  // older version or any Qt program would).
  QSerialPort other(QString::fromStdString(busy.SlavePath()));
  ASSERT_TRUE(other.open(QIODevice::ReadWrite)) << "the test's own open";
  // Another program holds the port's exclusive lock (pyserial's
  // exclusive=True, another monitor).
  const int lockedFd = ::open(locked.SlavePath().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(lockedFd, 0);
  ASSERT_EQ(::flock(lockedFd, LOCK_EX | LOCK_NB), 0);
  // The user may not open it. Root opens every port: the test tries that
  // one as the user nobody (the whole process, the reader thread too), in a
  // folder that user may write the serial trace file into.
  const bool root = ::geteuid() == 0;
  ASSERT_EQ(::chmod(denied.SlavePath().c_str(), 0), 0);
  const fs::path cwd = fs::current_path();
  fs::permissions(temp_.path(), fs::perms::all);
  fs::current_path(temp_.path());
  const std::string missing = (temp_.path() / "ttyUSB9").string();

  struct Case {
    std::string port;
    i18n::Text i18n::PortOpenReasons::*reason;
    bool asNobody;
  };
  const Case cases[] = {
      {missing, &i18n::PortOpenReasons::missing, false},
      {busy.SlavePath(), &i18n::PortOpenReasons::busy, false},
      {locked.SlavePath(), &i18n::PortOpenReasons::locked, false},
      {denied.SlavePath(), &i18n::PortOpenReasons::denied, root},
  };
  const std::pair<QRadioButton*, i18n::Language> languages[] = {
      {form_->RadioButton3, i18n::lgEnglish},
      {form_->RadioButton1, i18n::lgLatvian},
      {form_->RadioButton2, i18n::lgRussian}};
  for (const auto& [button, language] : languages) {
    button->click();
    for (const Case& c : cases) {
      SCOPED_TRACE(c.port + " " + std::to_string(language));
      if (c.asNobody) {
        fs::remove(temp_.path() / "temp");  // root's trace file
        ASSERT_EQ(::seteuid(65534), 0);
      }
      const Shown box = StartOn(c.port);
      if (c.asNobody) {
        ASSERT_EQ(::seteuid(0), 0);
      }
      EXPECT_EQ(box.message, "Ошибка открытия порта.");
      // Our words, then the system's own in brackets where it gave some.
      const std::string words =
          Line(language, c.port, i18n::PortOpenReason[language].*c.reason);
      ASSERT_EQ(box.detail.rfind(words, 0), 0u) << box.detail;
      const std::string rest = box.detail.substr(words.size());
      EXPECT_TRUE(rest.empty() ||
                  (rest.rfind(" (", 0) == 0 && rest.back() == ')'))
          << box.detail;
    }
  }
  // The port field's rule: the name as given to the system.
  form_->RadioButton3->click();
  const Shown mapped = StartOn("ttyRelayNone");
  EXPECT_EQ(mapped.detail.rfind(
                "Port /dev/ttyRelayNone: " +
                    std::string(i18n::PortOpenReason[i18n::lgEnglish].missing),
                0),
            0u)
      << mapped.detail;
  ::close(lockedFd);
  fs::current_path(cwd);
}

// Without a display for the second line the message is shown as before,
// and every other failure has none.
TEST_F(PortOpenBox, OtherDisplaysAndOtherFailuresShowTheMessageAlone) {
  WindowOptions options;
  std::vector<std::string> plain;
  options.showError = [&](const QString& m) {
    plain.push_back(m.toStdString());
  };
  TForm1 form(options);
  form.Edit9->setText(QString::fromStdString((temp_.path() / "none").string()));
  form.Button1->click();
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_EQ(plain[0], "Ошибка открытия порта.");

  const fs::path file = temp_.path() / "plain-file";
  { std::ofstream(file) << "x"; }
  const Shown box = StartOn(file.string());
  EXPECT_EQ(box.message, "Неверный указатель. ");
  EXPECT_TRUE(box.detail.empty());
}

}  // namespace
