// The window tells the desktop's notification service (of a session bus
// the test starts) of a lost line and its return, a failed auto-save, a
// journal that cannot be written, a recovered run, and the changes of the
// inputs chosen on the lamps' menu, with each one's urgency and text.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/Unit1.h"
#include "app/operator_notifier.h"
#include "app/states_display.h"
#include "comm32/tcomm32.h"
#include "i18n/format.h"
#include "i18n/operator_texts.h"
#include "logstore/journal.h"
#include "tests/support/pty_pair.h"
#include "tests/support/session_bus.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

QString Q8(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

ClockText Clock() {
  ClockText clock{"21.01.2010", "14:05:09"};
  clock.moment.tm_year = 110;
  clock.moment.tm_mday = 21;
  clock.moment.tm_hour = 14;
  clock.moment.tm_min = 5;
  clock.moment.tm_sec = 9;
  return clock;
}

class OperatorNotifications : public ::testing::Test {
 protected:
  // One bus for the binary: the program's session bus connection is made
  // once, at its first use, to the address the environment names.
  static void SetUpTestSuite() {
    busFolder_ = new TempFolder;
    bus_ = new SessionBus(busFolder_->path());
    setenv("DBUS_SESSION_BUS_ADDRESS", bus_->address().toUtf8().constData(), 1);
  }
  static void TearDownTestSuite() {
    delete bus_;
    delete busFolder_;
  }
  void SetUp() override {
    ASSERT_FALSE(bus_->address().isEmpty()) << "dbus-daemon did not start";
    service_ = std::make_unique<NotificationService>(bus_->address());
    ASSERT_TRUE(service_->registered());
  }
  void TearDown() override {
    form_.reset();
    service_.reset();
  }

  void MakeForm(fs::path journal = {}) {
    WindowOptions options;
    options.logDirectory = logs_;
    options.journalFolder = std::move(journal);
    options.settingsFile = QString::fromStdString(settings_.string());
    options.showError = [this](const QString& m) {
      errors_.push_back(m.toStdString());
    };
    options.showNotice = [this](const QString& m) {
      notices_.push_back(m.toStdString());
    };
    options.askToClose = [](const QString&, i18n::Language) { return true; };
    options.clock = Clock;
    form_ = std::make_unique<TForm1>(options);
  }
  // Start COM on a line reached through a link, as a stable device name.
  void StartOnLink() {
    line_ = std::make_unique<PtyPair>();
    fs::create_symlink(line_->SlavePath(), link_);
    form_->Edit9->setText(QString::fromStdString(link_.string()));
    form_->Button1->click();
    ASSERT_TRUE(form_->Station().Comm()->IsOpen());
  }
  bool Received(std::size_t count) {
    return QTest::qWaitFor([&] { return service_->received().size() >= count; },
                           10000);
  }
  const ReceivedNotification& Last() const {
    return service_->received().back();
  }

  static TempFolder* busFolder_;
  static SessionBus* bus_;
  TempFolder temp_;
  fs::path logs_ = temp_.path() / "kelmira";
  fs::path settings_ = temp_.path() / "relay-monitor.ini";
  fs::path link_ = temp_.path() / "line";
  std::unique_ptr<NotificationService> service_;
  std::unique_ptr<PtyPair> line_;
  std::vector<std::string> errors_;
  std::vector<std::string> notices_;
  std::unique_ptr<TForm1> form_;
};
TempFolder* OperatorNotifications::busFolder_ = nullptr;
SessionBus* OperatorNotifications::bus_ = nullptr;

// Lost: critical, until dismissed, naming the port; back: replaces it.
TEST_F(OperatorNotifications, ALostLineIsCriticalAndItsReturnReplacesIt) {
  MakeForm();
  form_->RadioButton3->click();
  StartOnLink();
  line_->CloseMaster();
  ASSERT_TRUE(Received(1));
  const ReceivedNotification lost = Last();
  EXPECT_EQ(lost.urgency(), 2);
  EXPECT_EQ(lost.expireTimeout, 0);
  const QString port = form_->Station().Comm()->CommPort;
  EXPECT_EQ(lost.summary,
            Q8(i18n::FormatText(i18n::NotifyLineLostFormat[i18n::lgEnglish],
                                {port.toStdString()})));
  EXPECT_FALSE(lost.body.isEmpty());

  auto back = std::make_unique<PtyPair>();
  const fs::path next = link_.string() + ".new";
  fs::create_symlink(back->SlavePath(), next);
  fs::rename(next, link_);
  ASSERT_TRUE(Received(2));
  EXPECT_EQ(Last().urgency(), 1);
  EXPECT_EQ(Last().replacesId, lost.id);
  EXPECT_EQ(Last().summary,
            Q8(i18n::FormatText(i18n::NotifyLineBackFormat[i18n::lgEnglish],
                                {port.toStdString()})));
  EXPECT_TRUE(Last().body.startsWith(port + ", away for 0:00:"))
      << Last().body.toStdString();
  form_->Button2->click();
  EXPECT_TRUE(errors_.empty());
}

// The lost line's notification goes when Stop COM ends the run, and when
// the window closes with the line still away.
TEST_F(OperatorNotifications, ALostLinesNotificationClosesAtStopAndAtTheEnd) {
  MakeForm();
  StartOnLink();
  line_->CloseMaster();
  ASSERT_TRUE(Received(1));
  const uint lost = Last().id;
  form_->Button2->click();
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return service_->closed().size() == 1; }, 10000));
  EXPECT_EQ(service_->closed()[0], lost);

  fs::remove(link_);
  StartOnLink();
  line_->CloseMaster();
  ASSERT_TRUE(Received(2));
  const uint again = Last().id;
  form_.reset();  // the window closes, as at the program's end
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return service_->closed().size() == 2; }, 10000));
  EXPECT_EQ(service_->closed()[1], again);
}

// An auto-save that fails and a journal that cannot be written: critical,
// with the reason the box shows.
TEST_F(OperatorNotifications, AFailedAutoSaveAndAFailedJournalAreCritical) {
  std::ofstream(temp_.path() / "blocked") << "a file where a folder should be";
  MakeForm(temp_.path() / "blocked" / "state");
  form_->RadioButton2->click();
  StartOnLink();
  line_->Write(std::vector<std::uint8_t>{'0', 0x00, 0x00});
  ASSERT_TRUE(Received(1));
  EXPECT_EQ(Last().summary, Q8(i18n::NotifyJournalFailedText[i18n::lgRussian]));
  EXPECT_EQ(Last().urgency(), 2);
  EXPECT_FALSE(Last().body.isEmpty());

  std::ofstream(logs_) << "a file where the log folder should be";
  form_->Timer1Timer();  // the auto-save timer ticks
  ASSERT_TRUE(Received(2));
  EXPECT_EQ(Last().summary, Q8(i18n::NotifySaveFailedText[i18n::lgRussian]));
  EXPECT_EQ(Last().urgency(), 2);
  EXPECT_FALSE(Last().body.isEmpty());
  EXPECT_FALSE(errors_.empty());  // the boxes as before
}

TEST_F(OperatorNotifications, ARecoveredRunIsTold) {
  const fs::path state = temp_.path() / "state";
  {
    logstore::Journal journal(state);
    journal.Add("one");
    journal.SaveFailed();
  }
  MakeForm(state);
  form_->RecoverEarlierRuns();
  ASSERT_EQ(notices_.size(), 1u);
  ASSERT_TRUE(Received(1));
  EXPECT_EQ(Last().summary, Q8(i18n::NotifyRecoveredText[i18n::lgLatvian]));
  EXPECT_EQ(Last().urgency(), 1);
  EXPECT_EQ(Last().body.toStdString(), notices_[0]);
}

// The lamp's menu: the inputs chosen are told of at each change of the run,
// no others, and the choice is kept for the next start.
TEST_F(OperatorNotifications, ChosenInputsAreToldOfTheirChangesAndRemembered) {
  MakeForm();
  InputLamp* lamp5 = form_->States()->Lamps().Lamp(5);
  ASSERT_EQ(lamp5->contextMenuPolicy(), Qt::ActionsContextMenu);
  ASSERT_EQ(lamp5->actions().size(), 1);
  QAction* choice = lamp5->actions().front();
  EXPECT_EQ(choice->text(), Q8(i18n::NotifyInputMenuText[i18n::lgLatvian]));
  EXPECT_FALSE(choice->isChecked());
  choice->trigger();
  EXPECT_TRUE(form_->Notifier()->Watched(5));
  EXPECT_FALSE(form_->Notifier()->Watched(6));

  StartOnLink();
  // Start of control: all in state 1; then 5 and 6 drop, then 5 is back.
  line_->Write(std::vector<std::uint8_t>{'0', 0x00, 0x00});
  QTRY_COMPARE(form_->States()->Lamps().Lamp(5)->State(), 1);
  line_->Write(std::vector<std::uint8_t>{'1', 0x30, 0x00});
  QTRY_COMPARE(form_->States()->Lamps().Lamp(5)->State(), 0);
  line_->Write(std::vector<std::uint8_t>{'1', 0x20, 0x00});
  QTRY_COMPARE(form_->States()->Lamps().Lamp(5)->State(), 1);
  ASSERT_TRUE(Received(2));
  ASSERT_EQ(service_->received().size(), 2u);
  const i18n::StateWords& words = i18n::StateWord[i18n::lgLatvian];
  EXPECT_EQ(service_->received()[0].summary,
            QStringLiteral("5SP: ") + Q8(words.off));
  EXPECT_EQ(service_->received()[1].summary,
            QStringLiteral("5SP: ") + Q8(words.on));
  EXPECT_EQ(service_->received()[1].urgency(), 1);
  EXPECT_EQ(service_->received()[1].replacesId, service_->received()[0].id);
  form_->Button2->click();

  // Kept in the settings file, beside the window's own settings.
  form_.reset();
  fs::remove(link_);
  MakeForm();
  EXPECT_TRUE(form_->Notifier()->Watched(5));
  EXPECT_TRUE(form_->States()->Lamps().Lamp(5)->actions().front()->isChecked());
  form_->RadioButton3->click();
  EXPECT_EQ(form_->States()->Lamps().Lamp(5)->actions().front()->text(),
            Q8(i18n::NotifyInputMenuText[i18n::lgEnglish]));
  form_->States()->Lamps().Lamp(5)->actions().front()->trigger();
  EXPECT_FALSE(form_->Notifier()->Watched(5));
  const QSettings file(QString::fromStdString(settings_.string()),
                       QSettings::IniFormat);
  EXPECT_EQ(file.value(QStringLiteral("notify/inputs")).toString(), QString());
}

}  // namespace
