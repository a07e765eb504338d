/*
 * Joins a publisher to a station: the link feeds the station's events into the publisher, whose
 * signals are passed on through this object. The publisher is declared before the link, so it
 * exists first and is destroyed last, and the link can hand over a held stop at any time in
 * between.
 */
#include "publish/station_publishing.h"

#include "station/station.h"

namespace {

// The outbox goes beside the journal, in the station's state folder.
mqtt::PublisherOptions WithOutbox(const station::Station& station,
                                  const mqtt::Config& config,
                                  mqtt::PublisherOptions options) {
  // A file chosen by the caller wins; without a journal folder the path stays empty.
  if (options.outboxFile.empty() && !station.JournalFolder().empty())
    options.outboxFile = station.JournalFolder() / "outbox.sqlite";
  options.outbox.keep = std::chrono::hours(24) * config.keepDays;
  // Widened before the shift, so 4096 megabytes gives 4294967296 bytes instead of overflowing 32
  // bits.
  options.outbox.maxBytes = std::uint64_t(config.outboxMegabytes) << 20;
  return options;
}

}  // namespace

StationPublishing::StationPublishing(station::Station& station,
                                     const mqtt::Config& config,
                                     mqtt::PublisherOptions options,
                                     QObject* parent)
    : QObject(parent),
      publisher_(config, WithOutbox(station, config, options)),
      link_(station, publisher_) {
  // The publisher tells from its thread; this object's thread hears it.
  connect(&publisher_, &mqtt::Publisher::statusChanged, this,
          &StationPublishing::statusChanged, Qt::QueuedConnection);
  connect(&publisher_, &mqtt::Publisher::eventsLeftOut, this,
          &StationPublishing::eventsLeftOut, Qt::QueuedConnection);
}

StationPublishing::~StationPublishing() { Stop(); }
