// An item view's tooltip as the plain text it is. Qt takes a tooltip that
// looks like markup for markup (a name "<b style=...>" would be drawn as a
// red box over the table): a delegate's helpEvent hands its tooltip events
// here, and the cell's Qt::ToolTipRole text is shown character for
// character.
#pragma once

class QAbstractItemView;
class QHelpEvent;
class QModelIndex;
class QRect;

// True when the event was a tooltip's and is handled (shown, or hidden for
// a cell without one); false for any other event, for the delegate's own.
bool ShowPlainToolTip(QHelpEvent* event, QAbstractItemView* view,
                      const QModelIndex& index, const QRect& cell);
