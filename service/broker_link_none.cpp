/*
 * Refuses each start with a text in the station's language; the configuration and the callback go
 * unused, and the station is asked only for its language.
 */
#include "i18n/service_texts.h"
#include "service/broker_link.h"
#include "station/station.h"

namespace service {

std::unique_ptr<BrokerLink> StartBrokerLink(station::Station& station,
                                            const mqtt::Config&,
                                            BrokerLink::Tell,
                                            std::string& problem) {
  problem = std::string(i18n::ServiceNoBrokerText[station.Language()]);
  return nullptr;
}

}  // namespace service
