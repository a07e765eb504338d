// Starting and ending a monitoring run, and closing the window.
#include <QCloseEvent>

#include "app/Unit1.h"
#include "comm32/tcomm32.h"

void TForm1::Button1Click() {}

void TForm1::Button2Click() {}

bool TForm1::FormClose() { return true; }

void TForm1::closeEvent(QCloseEvent* event) {
  if (FormClose()) {
    event->accept();
  } else {
    event->ignore();
  }
}
