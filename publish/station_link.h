// A station's signals into a StationFeed: each event with the log lines the
// station wrote for it, read from the station's own log as they come.
#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <cstddef>
#include <memory>
#include <string>

#include "mqtt/station_feed.h"
#include "mqtt/station_sink.h"

namespace station {
class Station;
}

class StationLink : public QObject {
 public:
  StationLink(station::Station& station, mqtt::StationSink& sink,
              QObject* parent = nullptr);
  ~StationLink() override;

  // Lines of an earlier run that a start wrote to `file`, told by `text`.
  void Recovered(const std::string& file, const std::string& text);
  // What is held back goes now: before the publisher stops.
  void Flush() { ReleaseStop(); }

 private:
  // The end of a run is told after its last save: held until the station
  // has done what the stop does.
  void HoldStop();
  void ReleaseStop();
  // The lines the station appended since the last look.
  void TakeLines();
  i18n::Language Language() const;
  const mqtt::Names& Names();  // the relay names as they are now

  station::Station& station_;
  mqtt::StationFeed feed_;
  std::size_t seen_ = 0;  // lines of the log already given to the feed
  std::array<QString, i18n::kInputCount> namesOf_;
  mqtt::Names names_;
  bool stopHeld_ = false;
  i18n::Language stopLanguage_ = i18n::lgEnglish;
};
