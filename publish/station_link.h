// A station's signals into a StationFeed: each event with the log lines the
// station wrote for it, read from the station's own log as they come.
#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <cstddef>
#include <memory>

#include "mqtt/station_feed.h"
#include "mqtt/station_sink.h"

namespace station {
class Station;
}

class StationLink : public QObject {
 public:
  StationLink(station::Station& station, mqtt::StationSink& sink,
              QObject* parent = nullptr);

 private:
  // The lines the station appended since the last look.
  void TakeLines();
  i18n::Language Language() const;
  const mqtt::Names& Names();  // the relay names as they are now

  station::Station& station_;
  mqtt::StationFeed feed_;
  std::size_t seen_ = 0;  // lines of the log already given to the feed
  std::array<QString, i18n::kInputCount> namesOf_;
  mqtt::Names names_;
};
