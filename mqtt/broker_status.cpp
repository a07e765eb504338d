/*
 * Builds the operator's status line: the state picks the opening phrase, and details are then
 * joined on with "; ". The off and refused states return straight from the switch, so no count of
 * left-out or corrected events follows them.
 */
#include "mqtt/broker_status.h"

#include "i18n/format.h"
#include "i18n/mqtt_texts.h"

namespace mqtt {

std::string StatusText(i18n::Language l, const BrokerStatus& s) {
  using i18n::FormatText;
  const std::string broker = s.broker.toStdString();
  std::string text;
  switch (s.state) {
    case BrokerStatus::kOff:
      return std::string(i18n::MqttStateOffText[l]);
    case BrokerStatus::kConnecting:
      text = FormatText(i18n::MqttStateConnectingFormat[l], {broker});
      break;
    case BrokerStatus::kConnected:
      text = FormatText(i18n::MqttStateConnectedFormat[l], {broker});
      break;
    case BrokerStatus::kAway:
      text = FormatText(i18n::MqttStateAwayFormat[l], {broker, s.reason});
      // Without a valid time the line ends at the broker and the reason.
      if (s.awaySince.isValid())
        text += "; " +
                FormatText(
                    i18n::MqttAwaySinceFormat[l],
                    {s.awaySince.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                         .toStdString()});
      break;
    case BrokerStatus::kRefused:
      return FormatText(i18n::MqttStateRefusedFormat[l], {s.reason});
  }
  if (s.leftOut > 0)
    text += "; " +
            FormatText(i18n::MqttLeftOutFormat[l], {std::to_string(s.leftOut)});
  // The duplicate id takes the place of the corrected count: with corrected = 3 and duplicateId
  // set, only the duplicate text is added.
  if (s.duplicateId) {
    text += "; " + std::string(i18n::MqttDuplicateIdText[l]);
  } else if (s.corrected > 0) {
    text += "; " + FormatText(i18n::MqttCorrectedFormat[l],
                              {std::to_string(s.corrected)});
  }
  return text;
}

}  // namespace mqtt
