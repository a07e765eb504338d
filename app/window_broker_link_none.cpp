// Built without libmosquitto: the station publishes nothing, and the
// [mqtt] group of the settings file stays as it is.
#include <QWidget>

#include "app/window_broker_link.h"

WindowBrokerLink::WindowBrokerLink(station::Station& station, QWidget* form,
                                   std::function<i18n::Language()> language)
    : QObject(form),
      station_(station),
      form_(form),
      language_(std::move(language)) {}

WindowBrokerLink::~WindowBrokerLink() = default;
void WindowBrokerLink::Start(const QString&) {}
void WindowBrokerLink::Stop() {}
void WindowBrokerLink::ShowStatus() {}
void WindowBrokerLink::PublishRecovery(const QString&) {}
