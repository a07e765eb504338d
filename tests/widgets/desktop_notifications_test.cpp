// Desktop notifications reach the notification service of a session bus
// the test starts, with their urgency, texts and expiry, and a missing
// service breaks nothing.
#include "widgets/desktop_notifications.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "tests/support/session_bus.h"
#include "tests/support/temp_folder.h"

namespace {

// One bus for the whole binary: the program's session bus connection is
// made once, at its first use, to the address the environment names.
class DesktopNotificationsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new TempFolder;
    bus_ = new SessionBus(folder_->path());
    setenv("DBUS_SESSION_BUS_ADDRESS", bus_->address().toUtf8().constData(), 1);
  }
  static void TearDownTestSuite() {
    delete bus_;
    delete folder_;
  }
  void SetUp() override {
    ASSERT_FALSE(bus_->address().isEmpty()) << "dbus-daemon did not start";
  }

  static TempFolder* folder_;
  static SessionBus* bus_;
};
TempFolder* DesktopNotificationsTest::folder_ = nullptr;
SessionBus* DesktopNotificationsTest::bus_ = nullptr;

TEST_F(DesktopNotificationsTest, CarriesUrgencyTextsAndExpiry) {
  NotificationService service(bus_->address());
  ASSERT_TRUE(service.registered());
  DesktopNotifications notifications;
  QSignalSpy delivered(&notifications, &DesktopNotifications::delivered);

  struct Case {
    NotificationUrgency urgency;
    int expireMs;
    int level;
  };
  const Case cases[] = {{NotificationUrgency::Critical, 0, 2},
                        {NotificationUrgency::Normal, -1, 1},
                        {NotificationUrgency::Low, 5000, 0}};
  for (const Case& c : cases) {
    ASSERT_TRUE(notifications.show({QStringLiteral("Līnija zudusi: COM3"),
                                    QStringLiteral("Кабель & <b>порт</b>"),
                                    c.urgency,
                                    c.expireMs,
                                    {}}));
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return delivered.size() == 3; }, 10000));
  ASSERT_EQ(service.received().size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    const ReceivedNotification& got = service.received()[i];
    EXPECT_EQ(got.urgency(), cases[i].level);
    EXPECT_EQ(got.expireTimeout, cases[i].expireMs);
    EXPECT_EQ(got.summary, QStringLiteral("Līnija zudusi: COM3"));
    // The protocol's body takes markup: the plain text goes escaped, so
    // the service shows the characters it holds.
    EXPECT_EQ(got.body, QStringLiteral("Кабель &amp; &lt;b&gt;порт&lt;/b&gt;"));
    EXPECT_EQ(got.appName, QStringLiteral("Relay Monitor"));
    EXPECT_EQ(got.appIcon, QStringLiteral("relay-monitor"));
    EXPECT_EQ(got.replacesId, 0u);
  }
}

TEST_F(DesktopNotificationsTest, ATagReplacesItsEarlierNotification) {
  NotificationService service(bus_->address());
  ASSERT_TRUE(service.registered());
  DesktopNotifications notifications;
  QSignalSpy delivered(&notifications, &DesktopNotifications::delivered);

  const QString line = QStringLiteral("line");
  ASSERT_TRUE(notifications.show(
      {QStringLiteral("lost"), {}, NotificationUrgency::Critical, 0, line}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return delivered.size() == 1; }, 10000));
  ASSERT_TRUE(notifications.show(
      {QStringLiteral("saved"), {}, NotificationUrgency::Normal, -1, {}}));
  ASSERT_TRUE(notifications.show(
      {QStringLiteral("back"), {}, NotificationUrgency::Normal, -1, line}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return delivered.size() == 3; }, 10000));

  ASSERT_EQ(service.received().size(), 3u);
  const uint lostId = service.received()[0].id;
  EXPECT_EQ(service.received()[1].replacesId, 0u);
  EXPECT_EQ(service.received()[2].replacesId, lostId);
  EXPECT_EQ(delivered[2][0].toString(), line);
}

// One notification per tag however fast they come; a close reaches one
// still on its way, and the end of the program closes the rest.
TEST_F(DesktopNotificationsTest, ATagNeverHasTwoAndClosesEvenOnItsWay) {
  NotificationService service(bus_->address());
  ASSERT_TRUE(service.registered());
  DesktopNotifications notifications;
  QSignalSpy delivered(&notifications, &DesktopNotifications::delivered);
  const auto show = [&](const char* summary, const QString& tag) {
    return notifications.show({QString::fromUtf8(summary),
                               {},
                               NotificationUrgency::Critical,
                               0,
                               tag});
  };
  const QString a = QStringLiteral("a");
  const QString b = QStringLiteral("b");
  const QString c = QStringLiteral("c");
  // No wait between them: the second waits for the first's answer.
  ASSERT_TRUE(show("a raised", a));
  ASSERT_TRUE(show("a acknowledged", a));
  ASSERT_TRUE(show("b raised", b));
  notifications.close(b);
  ASSERT_TRUE(show("c raised", c));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return service.received().size() == 4 && service.closed().size() == 1;
      },
      10000));
  const auto& got = service.received();
  EXPECT_EQ(got[0].summary, QStringLiteral("a raised"));
  const auto second =
      std::find_if(got.begin(), got.end(), [](const ReceivedNotification& n) {
        return n.summary == QStringLiteral("a acknowledged");
      });
  ASSERT_NE(second, got.end());
  EXPECT_EQ(second->replacesId, got[0].id);
  const auto bRaised =
      std::find_if(got.begin(), got.end(), [](const ReceivedNotification& n) {
        return n.summary == QStringLiteral("b raised");
      });
  ASSERT_NE(bRaised, got.end());
  EXPECT_EQ(service.closed()[0], bRaised->id);

  notifications.close(QStringLiteral("never shown"));  // nothing to close
  notifications.closeAll();
  // a (its one id) and c; b was closed already.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return service.closed().size() == 3; }, 10000));
  std::vector<uint> rest(service.closed().begin() + 1, service.closed().end());
  std::sort(rest.begin(), rest.end());
  const auto cRaised =
      std::find_if(got.begin(), got.end(), [](const ReceivedNotification& n) {
        return n.summary == QStringLiteral("c raised");
      });
  ASSERT_NE(cRaised, got.end());
  std::vector<uint> expected{got[0].id, cRaised->id};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(rest, expected);
}

TEST_F(DesktopNotificationsTest, NoServiceOnTheBusBreaksNothing) {
  DesktopNotifications notifications;
  QSignalSpy refused(&notifications, &DesktopNotifications::refused);
  QSignalSpy delivered(&notifications, &DesktopNotifications::delivered);

  // Handed over without waiting; the bus answers that nobody serves it.
  EXPECT_TRUE(notifications.show(
      {QStringLiteral("lost"), {}, NotificationUrgency::Critical, 0, {}}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return refused.size() == 1; }, 10000));
  EXPECT_TRUE(delivered.isEmpty());

  // A service that comes later is used.
  NotificationService service(bus_->address());
  ASSERT_TRUE(service.registered());
  EXPECT_TRUE(notifications.show(
      {QStringLiteral("back"), {}, NotificationUrgency::Normal, -1, {}}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return delivered.size() == 1; }, 10000));
  EXPECT_EQ(service.received().size(), 1u);
}

}  // namespace
