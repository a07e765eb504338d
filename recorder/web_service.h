// The page and the API of relay-recorder, whole: the HTTP listener, the
// view of the plant it shows (its own reading client of the broker, so
// serving the page never slows the recorder's ingest) and the writer of
// alarm states for acknowledgements from the page.
#pragma once

#include <QObject>
#include <QString>
#include <QThread>
#include <QTimer>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "plant/plant_subscriber.h"
#include "recorder/http_server.h"
#include "recorder/web_accounts.h"
#include "recorder/web_api.h"

namespace recorder {

class AlarmPublisher;

class WebFeed;
class WebState;

struct WebSettings {
  HttpListen listen;
  plant::BrokerLogin broker;
  QString prefix = QStringLiteral("relay-monitor");
  QString accountsFile;  // empty: nobody can log in
};

class WebService : public QObject {
  Q_OBJECT

 public:
  explicit WebService(WebSettings settings, QObject* parent = nullptr);
  ~WebService() override;

  // The recorder's database and its own figures, before Start.
  void SetHistory(HistorySource* history) { hooks_.history = history; }
  // The recorder's own figures, appended to /metrics; any thread.
  void SetRecorderMetrics(std::string metrics) {
    const std::lock_guard lock(metricsMutex_);
    recorderMetrics_ = std::move(metrics);
  }

  // False with `problem`: the address, the TLS files, the accounts file.
  bool Start(std::string& problem);
  void Stop();
  std::string Url() const;
  int Port() const;

 private:
  void Take(const std::vector<plant::ReceivedMessage>& batch);

  WebSettings settings_;
  WebHooks hooks_;
  std::unique_ptr<WebState> state_;
  std::unique_ptr<WebFeed> feed_;
  std::unique_ptr<HttpServer> server_;
  std::unique_ptr<WebApi> api_;
  std::unique_ptr<plant::PlantSubscriber> subscriber_;
  std::unique_ptr<AlarmPublisher> publisher_;
  std::atomic<int> brokerState_{0};
  std::unique_ptr<QThread> thread_;
  QObject* context_ = nullptr;  // lives on thread_
  QTimer* tick_ = nullptr;      // on thread_
  std::mutex metricsMutex_;
  std::string recorderMetrics_;
};

}  // namespace recorder
