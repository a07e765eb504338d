#include "publish/station_publishing.h"

StationPublishing::StationPublishing(station::Station& station,
                                     const mqtt::Config& config,
                                     mqtt::PublisherOptions options,
                                     QObject* parent)
    : QObject(parent), publisher_(config, options), link_(station, publisher_) {
  // The publisher tells from its thread; this object's thread hears it.
  connect(&publisher_, &mqtt::Publisher::statusChanged, this,
          &StationPublishing::statusChanged, Qt::QueuedConnection);
  connect(&publisher_, &mqtt::Publisher::eventsLeftOut, this,
          &StationPublishing::eventsLeftOut, Qt::QueuedConnection);
}

StationPublishing::~StationPublishing() { publisher_.Stop(); }
