// The window and the plant's broker: the [mqtt] group of its settings file
// turns publishing on, is kept as found when the window writes its
// settings, and the broker's state shows under the log in the window's
// language.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "app/Unit1.h"
#include "i18n/format.h"
#include "i18n/mqtt_texts.h"
#include "logstore/journal.h"
#include "tests/mqtt/publisher_fixture.h"
#include "tests/support/mosquitto_pub.h"
#include "tests/support/pty_pair.h"

namespace {

namespace fs = std::filesystem;

// Each test writes a settings file, opens a real TForm1 on it through Open and watches what comes
// out: the label under the log, the file itself, or the messages that MosquittoSub receives. A
// test that needs a broker starts one first, because its port goes into the [mqtt] group, and
// subscribes before the window opens so that the first values are not missed. Window and
// subscriber both advance on the test's own thread, so waiting is done with Until, which drives
// the two in turn. Errors and notices are collected in the fixture instead of being shown.
class BrokerWindow : public ::testing::Test {
 protected:
  QString File() const {
    return QString::fromStdString((temp_.path() / "settings.ini").string());
  }
  void WriteFile(const std::string& text) {
    std::ofstream(File().toStdString(), std::ios::binary) << text;
  }
  // The file must be written before this call. The callbacks capture the fixture, so the window
  // must not outlive it; the tests keep it in a local variable.
  std::unique_ptr<TForm1> Open(const fs::path& journal = {}) {
    WindowOptions options;
    options.journalFolder = journal;
    options.showNotice = [this](const QString& m) {
      notices_.push_back(m.toStdString());
    };
    options.showError = [this](const QString& m) {
      messages_.push_back(m.toStdString());
    };
    options.logDirectory = temp_.path() / "logs";
    options.settingsFile = File();
    auto form = std::make_unique<TForm1>(options);
    form->show();
    // EXPECT, since googletest's ASSERT can't be used in a function that returns a value.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    return form;
  }
  // Runs the window's events and reads the subscriber until `done`.
  static bool Until(MosquittoSub* sub, const std::function<bool()>& done) {
    const QDeadlineTimer deadline(20000);
    // The condition is tested before the deadline, so one that already holds passes without
    // running any events.
    while (!done()) {
      if (deadline.hasExpired()) return false;
      QApplication::processEvents(QEventLoop::AllEvents, 10);
      // `sub` is null where the condition depends on the window alone.
      if (sub != nullptr) sub->Poll();
    }
    return true;
  }
  // A missing label, a hidden one and an empty text all give an empty string. isVisible() also
  // needs the window itself to be shown, which Open has done.
  static QString Shown(TForm1& form) {
    auto* label = form.findChild<QLabel*>(QStringLiteral("LabelMqtt"));
    return label != nullptr && label->isVisible() ? label->text() : QString();
  }

  TempFolder temp_;
  std::vector<std::string> messages_;
  std::vector<std::string> notices_;
};

TEST_F(BrokerWindow, TheMqttGroupIsKeptAsFoundWhenTheWindowWritesItsSettings) {
  // unknownKey stands for a key that the program has no name for: it would be lost if the group
  // were rebuilt from known keys instead of being left alone. StoreSettings removes just the
  // groups of the station's own keys.
  const std::string group =
      "[mqtt]\nenabled=false\nhost=broker.plant\nport=8883\n"
      "caFile=/etc/plant/ca.pem\nuser=line7\npasswordFile=/etc/plant/pw\n"
      "homeAssistant=true\nunknownKey=kept too\n";
  WriteFile("[port]\nfield=7\n" + group);
  {
    auto form = Open();
    EXPECT_TRUE(Shown(*form).isEmpty());  // publishing is off
    EXPECT_TRUE(form->close());           // writes the settings
  }
  QSettings settings(File(), QSettings::IniFormat);
  settings.beginGroup(QStringLiteral("mqtt"));
  EXPECT_EQ(settings.value("host").toString(), u"broker.plant");
  EXPECT_EQ(settings.value("port").toString(), u"8883");
  EXPECT_EQ(settings.value("caFile").toString(), u"/etc/plant/ca.pem");
  EXPECT_EQ(settings.value("user").toString(), u"line7");
  EXPECT_EQ(settings.value("passwordFile").toString(), u"/etc/plant/pw");
  EXPECT_EQ(settings.value("homeAssistant").toString(), u"true");
  EXPECT_EQ(settings.value("unknownKey").toString(), u"kept too");
  EXPECT_EQ(settings.value("enabled").toString(), u"false");
  settings.endGroup();
  // Read after endGroup(), as inside the group the key would mean "mqtt/port/field".
  EXPECT_EQ(settings.value("port/field").toString(), u"7");
}

TEST_F(BrokerWindow, AnEnabledWindowPublishesAndShowsTheBrokerInItsLanguage) {
  MosquittoBroker broker(temp_.path());
  MosquittoSub sub(broker.port(), "relay-monitor/w1/#");
  WriteFile("[mqtt]\nenabled=true\nhost=127.0.0.1\nport=" +
            std::to_string(broker.port()) + "\nstation=w1\n");
  auto form = Open();
  const QString name = QStringLiteral("127.0.0.1:") + broker.portText();
  // Latvian first, as the window starts; then each language as selected.
  const std::pair<QRadioButton*, i18n::Language> languages[] = {
      {nullptr, i18n::lgLatvian},
      {form->RadioButton2, i18n::lgRussian},
      {form->RadioButton3, i18n::lgEnglish}};
  // The null button leaves the starting language as it is, so the first round also waits for the
  // connection; the later ones wait for the same state in another language.
  for (auto [button, language] : languages) {
    SCOPED_TRACE(language);
    if (button != nullptr) button->click();
    const QString expected = QString::fromStdString(i18n::FormatText(
        i18n::MqttStateConnectedFormat[language], {name.toStdString()}));
    ASSERT_TRUE(Until(nullptr, [&] { return Shown(*form) == expected; }))
        << Shown(*form).toStdString();
  }

  PtyPair pty;
  // The slave end of the pty takes the place of the serial port; the test writes to the other end.
  form->Edit9->setText(QString::fromStdString(pty.SlavePath()));
  form->Button1->click();  // Start COM
  pty.Write({'1', 0xFE, 0xFF});
  // Searches all events received so far, because one of another kind may come before the change.
  ASSERT_TRUE(Until(&sub, [&] {
    for (const auto& m : sub.On("relay-monitor/w1/event"))
      if (Json(m.payload)[u"kind"].toString() == u"change") return true;
    return false;
  }));
  // A wait of its own, so the test doesn't depend on which of the two topics arrives first.
  ASSERT_TRUE(
      Until(&sub, [&] { return !sub.On("relay-monitor/w1/input/1").empty(); }));
  EXPECT_EQ(
      Json(sub.On("relay-monitor/w1/input/1").back().payload)[u"state"].toInt(),
      1);
  // Closing says "offline".
  EXPECT_TRUE(form->close());
  form.reset();
  // The window is gone, so there are no events of its own left to run and the subscriber can wait
  // alone. The last status counts, as "online" may stand before it.
  ASSERT_TRUE(sub.WaitFor([&] {
    const auto s = sub.On("relay-monitor/w1/status");
    return !s.empty() && s.back().payload == "offline";
  }));
  EXPECT_TRUE(messages_.empty());
}

TEST_F(BrokerWindow, AForgedOfflineAndLostAreCorrectedAndSaid) {
  MosquittoBroker broker(temp_.path());
  MosquittoSub sub(broker.port(), "relay-monitor/w2/#");
  WriteFile("[mqtt]\nenabled=true\nhost=127.0.0.1\nport=" +
            std::to_string(broker.port()) + "\nstation=w2\n");
  auto form = Open();
  form->RadioButton3->click();  // English
  // The newest payload on a topic, or an empty one when nothing has arrived, which equals none of
  // the values waited for.
  const auto last = [&](const char* kind) {
    const auto seen = sub.On(QByteArray("relay-monitor/w2/") + kind);
    return seen.empty() ? QByteArray() : seen.back().payload;
  };
  // The real values must have arrived first; otherwise they could be taken for the corrections of
  // the forged ones.
  ASSERT_TRUE(Until(&sub, [&] {
    return last("status") == "online" && last("line") == "idle";
  })) << sub.log();

  ASSERT_TRUE(
      MosquittoPub(broker.port(), "relay-monitor/w2/status", "offline", true));
  ASSERT_TRUE(MosquittoPub(broker.port(), "relay-monitor/w2/line",
                           "lost: forged", true));
  QElapsedTimer took;
  took.start();
  ASSERT_TRUE(Until(&sub, [&] {
    // The count keeps the wait from ending at once on the old "idle": with one "idle" at the
    // start, the forged value is the second message and the corrected "idle" the third.
    return sub.On("relay-monitor/w2/line").size() >= 3 &&
           last("status") == "online" && last("line") == "idle";
  })) << sub.log();
  // Until would allow 20 seconds; a correction has to come within 5.
  EXPECT_LT(took.elapsed(), 5000);
  // Counted under the log, beside the broker's state.
  ASSERT_TRUE(Until(nullptr, [&] {
    return Shown(*form).contains(
        QStringLiteral("foreign values on the station's topics corrected"));
  })) << Shown(*form).toStdString();
}

TEST_F(BrokerWindow, ARecoveryAtStartIsAnEventWithTheOperatorsText) {
  const fs::path state = temp_.path() / "state";
  {
    // An earlier run whose save failed. The block closes this journal before the window opens the
    // same folder.
    logstore::Journal journal(state);
    journal.Add("one");
    journal.SaveFailed();
  }
  MosquittoBroker broker(temp_.path());
  MosquittoSub sub(broker.port(), "relay-monitor/w2/event");
  WriteFile("[mqtt]\nenabled=true\nhost=127.0.0.1\nport=" +
            std::to_string(broker.port()) + "\nstation=w2\n");
  auto form = Open(state);
  form->RecoverEarlierRuns();
  // ASSERT, because notices_[0] is read below. The notice has to be there when RecoverEarlierRuns
  // returns, as no events are run in between.
  ASSERT_EQ(notices_.size(), 1u);
  ASSERT_TRUE(
      Until(&sub, [&] { return !sub.On("relay-monitor/w2/event").empty(); }));
  const QJsonObject e = Json(sub.On("relay-monitor/w2/event")[0].payload);
  EXPECT_EQ(e[u"kind"].toString(), u"recovery");
  EXPECT_EQ(e[u"text"].toString().toStdString(), notices_[0]);
  // No language button was clicked, so the event carries the starting language.
  EXPECT_EQ(e[u"language"].toString(), u"lv");
}

TEST_F(BrokerWindow, SettingsThatCannotWorkAreShownAndNothingIsTried) {
  // "+" is a wildcard in MQTT topic filters and may not stand in a topic that is published to. No
  // broker is started for this test.
  WriteFile("[mqtt]\nenabled=true\nstation=line+7\n");
  auto form = Open();
  form->RadioButton3->click();
  // Read without Until: the complaint must already be there once the window is open and the
  // language is chosen.
  EXPECT_TRUE(Shown(*form).startsWith(u"MQTT: the settings are not valid:"))
      << Shown(*form).toStdString();
  EXPECT_TRUE(Shown(*form).contains(u"station (\"line+7\")"));
  form->RadioButton2->click();
  EXPECT_TRUE(Shown(*form).startsWith(u"MQTT: настройки неверны:"));
  // The window itself works as ever.
  EXPECT_TRUE(messages_.empty());
}

}  // namespace
