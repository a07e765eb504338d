// Many stations' retained states (status, line, sixteen inputs) published
// through a few libmosquitto connections, as a plant of stations does when
// they all reconnect at once after a broker restart. Each connection
// reconnects by itself when the broker comes back. Used by the tests and
// the benchmark, so it needs no test framework.
#pragma once

#include <mosquitto.h>

#include <QByteArray>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

class PlantFlood {
 public:
  PlantFlood(int port, int connections, QByteArray prefix = "plant")
      : prefix_(std::move(prefix)) {
    mosquitto_lib_init();
    for (int i = 0; i < connections; ++i) {
      mosquitto* m = mosquitto_new(nullptr, true, this);
      if (!m) continue;
      mosquitto_connect_callback_set(m, [](mosquitto*, void* self, int rc) {
        if (rc == 0) static_cast<PlantFlood*>(self)->connects_++;
      });
      mosquitto_publish_callback_set(m, [](mosquitto*, void* self, int) {
        static_cast<PlantFlood*>(self)->acknowledged_++;
      });
      // Many messages in flight at once, as a busy station has.
      mosquitto_max_inflight_messages_set(m, 100);
      mosquitto_reconnect_delay_set(m, 1, 1, false);
      mosquitto_connect_async(m, "127.0.0.1", port, 30);
      mosquitto_loop_start(m);
      clients_.push_back(m);
    }
  }
  PlantFlood(const PlantFlood&) = delete;
  PlantFlood& operator=(const PlantFlood&) = delete;
  ~PlantFlood() {
    for (mosquitto* m : clients_) {
      mosquitto_disconnect(m);
      mosquitto_loop_stop(m, false);
      mosquitto_destroy(m);
    }
  }

  // Connections made so far, reconnections included.
  int connects() const { return connects_; }
  bool WaitForConnects(int total, int ms = 20000) const {
    return WaitUntil([&] { return connects_ >= total; }, ms);
  }

  static QByteArray StationId(int station) {
    return "st-" + QByteArray::number(station);
  }
  // The state of input n (1..16) of a station in a generation: each
  // generation differs from the last in every input.
  static int StateOf(int station, int input, int generation) {
    return (station + input + generation) % 2;
  }

  // Publishes every station's retained states at QoS 1 and waits until
  // the broker has acknowledged each.
  bool Publish(int stations, int generation, int ms = 30000) {
    const int before = acknowledged_;
    int sent = 0;
    for (int s = 0; s < stations; ++s) {
      mosquitto* m = clients_[static_cast<std::size_t>(s) % clients_.size()];
      const QByteArray base = prefix_ + '/' + StationId(s) + '/';
      sent += Send(m, base + "status", "online");
      sent += Send(m, base + "line", "ok");
      for (int n = 1; n <= 16; ++n) {
        sent += Send(m, base + "input/" + QByteArray::number(n),
                     R"({"state":)" +
                         QByteArray::number(StateOf(s, n, generation)) +
                         R"(,"name":"in)" + QByteArray::number(n) + "\"}");
      }
    }
    return WaitUntil([&] { return acknowledged_ - before >= sent; }, ms);
  }

 private:
  static int Send(mosquitto* m, const QByteArray& topic,
                  const QByteArray& payload) {
    return mosquitto_publish(m, nullptr, topic.constData(),
                             static_cast<int>(payload.size()),
                             payload.constData(), 1, true) == MOSQ_ERR_SUCCESS
               ? 1
               : 0;
  }
  template <typename Done>
  static bool WaitUntil(Done done, int ms) {
    const auto end =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  QByteArray prefix_;
  std::vector<mosquitto*> clients_;
  std::atomic<int> connects_{0};
  std::atomic<int> acknowledged_{0};
};
