// At start: what the recovery of earlier runs did, as the operator is told
// it: one box for the files written, one for the journals that stay.
#pragma once

#include "app/error_display.h"
#include "app/notice_display.h"
#include "station/earlier_runs.h"

void ShowRecovery(const station::EarlierRuns& runs,
                  const NoticeDisplay& showNotice,
                  const ErrorDisplay& showError);
