// Many messages to a broker of the test from one connected client, as a
// flood from one account would come: libmosquitto at QoS 1, a few in flight
// at a time, returning once the broker has acknowledged every one.
#pragma once

#include <mosquitto.h>

#include <QByteArray>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

class MosquittoFlood {
 public:
  explicit MosquittoFlood(int port, const char* user = nullptr,
                          const char* password = nullptr) {
    mosquitto_lib_init();
    client_ = mosquitto_new(nullptr, true, this);
    if (!client_) return;
    if (user) mosquitto_username_pw_set(client_, user, password);
    mosquitto_connect_callback_set(client_, [](mosquitto*, void* self, int rc) {
      auto* me = static_cast<MosquittoFlood*>(self);
      std::lock_guard lock(me->mutex_);
      me->connected_ = rc == 0 ? 1 : -1;
      me->changed_.notify_all();
    });
    mosquitto_publish_callback_set(client_, [](mosquitto*, void* self, int) {
      auto* me = static_cast<MosquittoFlood*>(self);
      std::lock_guard lock(me->mutex_);
      ++me->acknowledged_;
      me->changed_.notify_all();
    });
    if (mosquitto_connect(client_, "127.0.0.1", port, 30) != MOSQ_ERR_SUCCESS ||
        mosquitto_loop_start(client_) != MOSQ_ERR_SUCCESS) {
      return;
    }
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(20),
                      [&] { return connected_ != 0; });
  }
  MosquittoFlood(const MosquittoFlood&) = delete;
  MosquittoFlood& operator=(const MosquittoFlood&) = delete;
  ~MosquittoFlood() {
    if (!client_) return;
    mosquitto_disconnect(client_);
    mosquitto_loop_stop(client_, false);
    mosquitto_destroy(client_);
  }

  bool connected() const { return connected_ == 1; }

  // Publishes each (topic, payload); true once the broker took them all.
  bool Publish(const std::vector<std::pair<QByteArray, QByteArray>>& messages,
               bool retain = true) {
    if (!connected()) return false;
    constexpr long kInFlight = 16;
    long sent = 0;
    for (const auto& [topic, payload] : messages) {
      {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, std::chrono::seconds(30), [&] {
              return sent - acknowledged_ < kInFlight;
            })) {
          return false;
        }
      }
      if (mosquitto_publish(client_, nullptr, topic.constData(),
                            static_cast<int>(payload.size()),
                            payload.constData(), 1,
                            retain) != MOSQ_ERR_SUCCESS) {
        return false;
      }
      ++sent;
    }
    std::unique_lock lock(mutex_);
    const bool done = changed_.wait_for(lock, std::chrono::seconds(60),
                                        [&] { return acknowledged_ >= sent; });
    acknowledged_ = 0;
    return done;
  }

 private:
  mosquitto* client_ = nullptr;
  std::mutex mutex_;
  std::condition_variable changed_;
  int connected_ = 0;
  long acknowledged_ = 0;
};
