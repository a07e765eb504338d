#include "comm32/tcomm32.h"

TComm32::TComm32(QObject* parent) : QObject(parent) {}
TComm32::~TComm32() { ClosePort(); }

void TComm32::OpenPort() { throw ECommsError("Ошибка открытия порта"); }
void TComm32::ClosePort() {}
bool TComm32::IsOpen() const { return false; }
