/*
 * Starts and stops the page's parts and wires them together. Broker messages arrive at a
 * subscriber on a thread of its own, go through Take into the feed and from there into the shared
 * state, which the HTTP side reads; alarm decisions go the other way, through a hook to the
 * publisher. Start builds from the state outwards and opens the listener last; Stop takes it all
 * down, and the destructor calls it.
 */
#include "recorder/web_service.h"

#include <QDateTime>
#include <QThread>
#include <QTimer>

#include "recorder/web_alarm_publisher.h"
#include "recorder/web_feed.h"
#include "recorder/web_state.h"

namespace recorder {

WebService::WebService(WebSettings settings, QObject* parent)
    : QObject(parent), settings_(std::move(settings)) {}

WebService::~WebService() { Stop(); }

bool WebService::Start(std::string& problem) {
  std::optional<Accounts> accounts;
  if (!settings_.accountsFile.isEmpty()) {
    std::string why;
    accounts = Accounts::Load(settings_.accountsFile.toStdString(), why);
    if (!accounts) {
      problem = settings_.accountsFile.toStdString() + ": " + why;
      return false;
    }
  }
  state_ = std::make_unique<WebState>();
  feed_ = std::make_unique<WebFeed>(settings_.prefix, *state_);
  publisher_ =
      std::make_unique<AlarmPublisher>(settings_.broker, settings_.prefix);
  if (!publisher_->Start(problem)) return false;
  hooks_.publishAlarm = [this](const std::string& station,
                               const std::string& condition,
                               const std::string& json) {
    return publisher_->Publish(station, condition, json);
  };
  hooks_.metrics = [this] {
    const std::lock_guard lock(metricsMutex_);
    return recorderMetrics_;
  };
  // brokerState_ is atomic since the page thread writes it and whichever thread asks reads it
  // here; an empty string means healthy.
  hooks_.health = [this]() -> std::string {
    return brokerState_ == static_cast<int>(plant::BrokerState::kConnected)
               ? std::string()
               : std::string("the broker is not connected");
  };
  server_ = std::make_unique<HttpServer>(settings_.listen);
  api_ =
      std::make_unique<WebApi>(*server_, *state_, std::move(accounts), hooks_);
  // The page's reading side runs on a thread of its own: its broker
  // client delivers there, and the model, the alarms and the JSON are made
  // there, so the recorder's own thread (ingest) never waits for them.
  thread_ = std::make_unique<QThread>();
  thread_->setObjectName(QStringLiteral("page"));
  thread_->start();
  context_ = new QObject;
  context_->moveToThread(thread_.get());
  bool started = false;
  // Blocking lets the lambda use started and problem by reference. Called from the page thread
  // itself, it would deadlock.
  QMetaObject::invokeMethod(
      context_,
      [this, &started, &problem] {
        subscriber_ = std::make_unique<plant::PlantSubscriber>(
            settings_.broker, settings_.prefix);
        // Connected before subscriber_->Start(), so the first messages and state changes aren't
        // missed; context_ as the receiver makes the slots run on its thread.
        connect(subscriber_.get(), &plant::PlantSubscriber::Received, context_,
                [this](const std::vector<plant::ReceivedMessage>& batch) {
                  Take(batch);
                });
        connect(subscriber_.get(), &plant::PlantSubscriber::StateChanged,
                context_, [this](plant::BrokerState state, const QString&) {
                  brokerState_ = static_cast<int>(state);
                });
        // Shelvings end and silent stations are found without a message.
        tick_ = new QTimer(context_);
        connect(tick_, &QTimer::timeout, context_,
                [this] { feed_->Tick(QDateTime::currentDateTime()); });
        tick_->start(1000);
        started = subscriber_->Start();
        if (!started) problem = subscriber_->Problem().toStdString();
      },
      Qt::BlockingQueuedConnection);
  // The thread keeps running on this path; Stop(), at the latest from the destructor, ends it.
  if (!started) return false;
  return server_->Start(problem);
}

void WebService::Stop() {
  // Wakes the streams waiting in WebState::After() before the server is stopped, instead of
  // leaving them to their timeouts.
  if (state_) state_->Close();
  if (server_) server_->Stop();
  if (thread_) {
    // The timer and the subscriber live on the page thread, so they are taken down there while its
    // event loop still runs; context_ can be deleted from here once the thread has finished.
    QMetaObject::invokeMethod(
        context_,
        [this] {
          delete tick_;
          tick_ = nullptr;
          if (subscriber_) subscriber_->Stop();
          subscriber_.reset();
        },
        Qt::BlockingQueuedConnection);
    thread_->quit();
    thread_->wait();
    delete context_;
    context_ = nullptr;
    thread_.reset();
  }
  if (publisher_) publisher_->Stop();
}

std::string WebService::Url() const { return server_ ? server_->Url() : ""; }
int WebService::Port() const { return server_ ? server_->Port() : 0; }

void WebService::Take(const std::vector<plant::ReceivedMessage>& batch) {
  const QDateTime now = QDateTime::currentDateTime();
  for (const plant::ReceivedMessage& m : batch) {
    if (m.tooLarge)
      feed_->TakeTooLarge(m.topic);
    else
      feed_->Take(m.topic, m.payload, now, m.retained);
  }
  feed_->Flush();
}

}  // namespace recorder
