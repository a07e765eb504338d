// A notification's text where the notification area holds only so many
// characters (Windows' tray balloon: 63 for the title, 255 for the text):
// cut at the last word that fits, with an ellipsis, never inside a word or
// a character. The window keeps the whole text.
#pragma once

#include <QString>

// Windows' balloon: its title and its text, in UTF-16 units.
inline constexpr int kBalloonTitleLongest = 63;
inline constexpr int kBalloonTextLongest = 255;

// `text` when it fits in `longest` UTF-16 units; otherwise its words that
// fit with "…" after them (a single word longer than that is cut).
QString FitAtWord(const QString& text, int longest);
