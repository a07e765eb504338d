// What comes from the broker is written by anyone who can publish there:
// the checks every reading client makes before it believes a message, and
// the one way its texts are shown.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <cstddef>

namespace mqtt {

// A message larger than this is refused before it is parsed.
inline constexpr std::size_t kMostMessageBytes = 64 * 1024;

// Well-formed UTF-8: no stray or missing continuation bytes, no overlong
// forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(QByteArrayView bytes);

// A station id or a prefix as it came in a topic: one topic level (not
// empty, no + # / or NUL), valid UTF-8, no control character or
// bidirectional override, at most `mostBytes` long.
bool IsReceivedTopicLevel(QByteArrayView bytes, qsizetype mostBytes = 512);

// Texts from the broker are shown cut to this many characters.
inline constexpr int kShownChars = 300;

// A text from the broker as one line of plain text that shows what it
// holds: control characters, line separators, bidirectional overrides and
// lone surrogates become visible escapes (\x1B, \u202E), and a text longer
// than `most` characters is cut with an ellipsis. Nothing in it can be
// markup once escaped for a rich-text place, and it never changes a text
// it already made.
QString ShownText(QStringView text, int most = kShownChars);
// The same from UTF-8 bytes: a byte that is not part of a valid sequence
// shows as \xNN.
QString ShownText(QByteArrayView utf8, int most = kShownChars);

}  // namespace mqtt
