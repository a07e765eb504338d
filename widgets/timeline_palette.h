// The colours of the lamps and the timeline, one place for both.
#pragma once

#include <QColor>

namespace timeline_palette {

inline const QColor kOn{0x1e, 0x8c, 0x3a};       // state 1: filled
inline const QColor kOnEdge{0x0f, 0x55, 0x22};   // the lamp's rim
inline const QColor kOff{0xc6, 0x28, 0x28};      // state 0: hollow
inline const QColor kMixed{0xd9, 0x8c, 0x00};    // both in one pixel column
inline const QColor kNeutral{0x90, 0x90, 0x90};  // no report yet
inline const QColor kLost{0x6a, 0x3d, 0x9a};     // no line: crossed out
inline const QColor kLane{0xff, 0xff, 0xff};     // lane background, and gaps
inline const QColor kLaneAlt{0xf3, 0xf5, 0xf8};  // every second lane
inline const QColor kGrid{0xc8, 0xcc, 0xd2};
inline const QColor kText{0x20, 0x20, 0x20};
inline const QColor kStartMark{0x1e, 0x8c, 0x3a};
inline const QColor kStopMark{0xc6, 0x28, 0x28};

}  // namespace timeline_palette
