/*
 * Decodes UTF-8 strictly, one code point at a time, to check received bytes and to make them
 * showable. The checks stop at the first invalid sequence, while ShownText escapes its first byte
 * and goes on. Both ShownText overloads feed a Shown and must stop once Add returns false, or
 * later pieces would land behind the ellipsis.
 */
#include "mqtt/broker_input.h"

#include <algorithm>

namespace mqtt {

namespace {

// Above U+10FFFF, so it can't equal a decoded code point.
constexpr char32_t kInvalid = 0xffffffff;

// One code point from `bytes` at `at`, and how many bytes it took; an
// invalid sequence gives kInvalid for its first byte alone.
std::pair<char32_t, qsizetype> Decode(QByteArrayView bytes, qsizetype at) {
  const auto b = [&](qsizetype i) {
    return static_cast<unsigned char>(bytes[i]);
  };
  const unsigned char lead = b(at);
  if (lead < 0x80) return {lead, 1};
  int length = 0;
  char32_t c = 0;
  // The smallest code point that needs this length; anything below it is an overlong form.
  char32_t least = 0;
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2, c = lead & 0x1f, least = 0x80;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3, c = lead & 0x0f, least = 0x800;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4, c = lead & 0x07, least = 0x10000;
  } else {
    return {kInvalid, 1};
  }
  // Checked before the continuation bytes are read, so a sequence cut off by the end is never read
  // past it.
  if (bytes.size() - at < length) return {kInvalid, 1};
  for (int i = 1; i < length; ++i) {
    const unsigned char next = b(at + i);
    if ((next & 0xc0) != 0x80) return {kInvalid, 1};
    // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes 0xE9.
    c = (c << 6) | (next & 0x3f);
  }
  // E0 80 80 decodes to 0, below 0x800, and ED A0 80 to the surrogate 0xD800; both are refused.
  if (c < least || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) {
    return {kInvalid, 1};
  }
  return {c, length};
}

bool IsBidiControl(char32_t c) {
  return c == 0x061c || c == 0x200e || c == 0x200f ||
         (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
}

// What would break a line, hide a character or turn the text around.
bool NeedsEscape(char32_t c) {
  // The surrogate range matters for UTF-16 input only, as Decode refuses it.
  return c < 0x20 || (c >= 0x7f && c < 0xa0) || c == 0x2028 || c == 0x2029 ||
         IsBidiControl(c) || (c >= 0xd800 && c <= 0xdfff);
}

QString Escape(char32_t c, bool byte) {
  const bool small = byte || c < 0x100;
  return (small ? QStringLiteral("\\x") : QStringLiteral("\\u")) +
         QString::number(static_cast<uint>(c), 16)
             .toUpper()
             .rightJustified(small ? 2 : 4, u'0');
}

// Gathers the pieces of a shown text and cuts it at `most` characters,
// never inside an escape or a surrogate pair.
class Shown {
 public:
  // At least 1, to leave room for the ellipsis. Lengths are in UTF-16 units, so a surrogate pair
  // counts as two.
  Shown(int most, qsizetype length) : most_(std::max(1, most)) {
    out_.reserve(std::min<qsizetype>(most_ + 1, length));
  }

  // False once the text is full and cut.
  bool Add(QStringView piece) {
    out_ += piece;
    return Fits();
  }
  bool Add(char32_t c) {
    if (NeedsEscape(c)) return Add(Escape(c, false));
    if (QChar::requiresSurrogates(c)) {
      out_ += QChar(QChar::highSurrogate(c));
      out_ += QChar(QChar::lowSurrogate(c));
    } else {
      out_ += QChar(static_cast<char16_t>(c));
    }
    return Fits();
  }
  QString Take() { return std::move(out_); }

 private:
  bool Fits() {
    if (out_.size() > most_) {
      out_.truncate(fits_);
      out_ += QChar(0x2026);
      return false;
    }
    // The last piece boundary that leaves room for the ellipsis. With most 5, "abc" sets it to 3;
    // adding \x1B makes 7, so the text is cut back to "abc" and the ellipsis. Exactly 5 stays
    // whole.
    if (out_.size() <= most_ - 1) fits_ = out_.size();
    return true;
  }

  int most_;
  qsizetype fits_ = 0;
  QString out_;
};

}  // namespace

bool IsValidUtf8(QByteArrayView bytes) {
  for (qsizetype at = 0; at < bytes.size();) {
    const auto [c, length] = Decode(bytes, at);
    if (c == kInvalid) return false;
    at += length;
  }
  return true;
}

bool IsReceivedTopicLevel(QByteArrayView bytes, qsizetype mostBytes) {
  if (bytes.isEmpty() || bytes.size() > mostBytes) return false;
  for (qsizetype at = 0; at < bytes.size();) {
    const auto [c, length] = Decode(bytes, at);
    if (c == kInvalid || c == u'+' || c == u'#' || c == u'/' ||
        NeedsEscape(c)) {
      return false;
    }
    at += length;
  }
  return true;
}

QString ShownText(QStringView text, int most) {
  Shown shown(most, text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    char32_t code = c.unicode();
    if (c.isHighSurrogate() && i + 1 < text.size() &&
        text[i + 1].isLowSurrogate()) {
      code = QChar::surrogateToUcs4(c, text[i + 1]);
      // The low half is used up here; a half without its partner goes to Add alone and is escaped.
      ++i;
    }
    if (!shown.Add(code)) break;
  }
  return shown.Take();
}

QString ShownText(QByteArrayView utf8, int most) {
  Shown shown(most, utf8.size());
  for (qsizetype at = 0; at < utf8.size();) {
    const auto [c, length] = Decode(utf8, at);
    // An invalid sequence uses up one byte, and the next is tried as a new lead: E2 82 41 shows as
    // \xE2\x82A.
    const bool more =
        c == kInvalid
            ? shown.Add(Escape(static_cast<unsigned char>(utf8[at]), true))
            : shown.Add(c);
    if (!more) break;
    at += length;
  }
  return shown.Take();
}

}  // namespace mqtt
