// The Save button and the auto-save timer.
#include "app/Unit1.h"

void TForm1::SaveLog() {}

void TForm1::Button3Click() {}

void TForm1::Timer1Timer() { Button3Click(); }
