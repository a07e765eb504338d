// Built without libmosquitto: the station publishes nothing, and the
// [mqtt] group of the settings file stays as it is.
#include "app/Unit1.h"

void TForm1::StartPublishing() {}
void TForm1::StopPublishing() {}
void TForm1::ShowBrokerStatus() {}
void TForm1::PublishRecovery(const QString&) {}
