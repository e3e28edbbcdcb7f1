/*
 * Converts between JSON values and the fields of the payload header and entry records for the pack
 * tool. Each FieldRow pairs a name with a getter that makes a QJsonValue from a member. Except in
 * computed rows, it also has a setter that parses and range-checks a JSON value into the member,
 * and the helper templates build these rows from pointers to members. headerFields, itemFields,
 * maskFields and melodyFields build their tables once; setField finds a row by name, sets it, and
 * puts the field name in front of any error. Errors are thrown as std::runtime_error, and text is
 * held as Latin-1 bytes.
 */
#include "Fields.h"

#include <QColor>
#include <QJsonArray>

#include <stdexcept>

#include "core/Color.h"

namespace lantern::pack {
namespace {

using payload::ItemEntry;
using payload::MaskEntry;
using payload::MelodyEntry;
using payload::PayloadHeader;

[[noreturn]] void bad(const QString& what) { throw std::runtime_error(what.toStdString()); }

std::int64_t toInteger(const QJsonValue& v, std::int64_t lo, std::int64_t hi) {
  std::int64_t n = 0;
  if (v.isDouble()) {
    const double d = v.toDouble();
    // A double is taken only when it survives the round trip through int64 unchanged: 3.0 gives 3,
    // while 3.5 is refused.
    if (d != double(std::int64_t(d))) bad(QString("%1 is not a whole number").arg(d));
    n = std::int64_t(d);
  } else if (v.isBool()) {
    // true and false count as 1 and 0, so they obey the same bounds as numbers.
    n = v.toBool() ? 1 : 0;
  } else if (v.isString()) {
    bool ok = false;
    const QString s = v.toString().trimmed();
    // Base 0 lets Qt read the base from the prefix: "0x1F" gives 31 and "42" gives 42.
    n = s.toLongLong(&ok, 0);  // decimal or 0x...
    if (!ok) bad("\"" + s + "\" is not a number");
  } else {
    bad("a number is needed");
  }
  // The range check applies after any of the three forms, e.g. "300" with 0..255 is refused.
  if (n < lo || n > hi) bad(QString("%1 is outside %2..%3").arg(n).arg(lo).arg(hi));
  return n;
}

bool toFlag(const QJsonValue& v) {
  if (v.isString()) {
    const QString s = v.toString().trimmed().toLower();
    // Words are matched after trimming and lowercasing; any other string falls through to
    // toInteger, so "1" is true and "maybe" is an error.
    if (s == "true" || s == "yes" || s == "on") return true;
    if (s == "false" || s == "no" || s == "off") return false;
  }
  // A number counts as a flag when it lies in 0..255, and any nonzero value is true: 2 gives true
  // and 300 is refused.
  return toInteger(v, 0, 255) != 0;
}

// Colours: "#RRGGBB", a colour name ("blue", "darkslategray"), or the raw
// 0x00BBGGRR value as a number.
std::uint32_t toColorRef(const QJsonValue& v) {
  const auto rgb = [](unsigned r, unsigned g, unsigned b) {
    return Color32{std::uint8_t(r), std::uint8_t(g), std::uint8_t(b), 255}.colorRef();
  };
  const QString s = v.isString() ? v.toString().trimmed() : QString();
  if (s.startsWith('#')) {
    bool ok = false;
    const unsigned value = s.mid(1).toUInt(&ok, 16);
    // The length is checked along with the parse, so "#FFF" and "#1234567" are refused even though
    // they are valid hex.
    if (!ok || s.size() != 7) bad("colour \"" + s + "\" is not #RRGGBB");
    // "#FF8000" splits into r 0xFF, g 0x80 and b 0x00, and the colour is stored with full alpha.
    return rgb(value >> 16 & 0xFF, value >> 8 & 0xFF, value & 0xFF);
  }
  // Only a string starting with a letter is looked up as a name. Strings such as "0xFF0000" or
  // "255", and plain numbers, fall through as the raw value, whose range keeps the top byte at
  // zero.
  if (!s.isEmpty() && s[0].isLetter()) {
    const QColor named = QColor::fromString(s);
    if (!named.isValid()) bad("\"" + s + "\" is not a colour name (try #RRGGBB)");
    return rgb(unsigned(named.red()), unsigned(named.green()), unsigned(named.blue()));
  }
  return std::uint32_t(toInteger(v, 0, 0x00FFFFFF));
}

QString colorText(std::uint32_t colorRef) {
  const Color32 c = Color32::fromColorRef(colorRef);
  // This gives the same #RRGGBB form that toColorRef accepts, so a value that is read out can be
  // set back.
  return QString::asprintf("#%02X%02X%02X", c.r, c.g, c.b);
}

template <class R>
FieldRow<R> int32Field(const char* name, std::int32_t R::*m, std::int64_t lo = INT32_MIN,
                       std::int64_t hi = INT32_MAX) {
  // The lambdas capture the member pointer and bounds by value, so the rows stay usable after this
  // returns; the default bounds are the whole int32 range.
  return {name, [m](const R& r) { return QJsonValue(r.*m); },
          [m, lo, hi](R& r, const QJsonValue& v) { r.*m = std::int32_t(toInteger(v, lo, hi)); }};
}
template <class R>
FieldRow<R> computed(const char* name, std::int32_t R::*m) {
  // A null setter marks the field as computed, and setField refuses it by name.
  return {name, [m](const R& r) { return QJsonValue(r.*m); }, nullptr};
}
template <class R>
FieldRow<R> uint32Field(const char* name, std::uint32_t R::*m, std::int64_t lo, std::int64_t hi) {
  // The value is widened to qint64 so that values above INT32_MAX are not shown as negative.
  return {name, [m](const R& r) { return QJsonValue(qint64(r.*m)); },
          [m, lo, hi](R& r, const QJsonValue& v) { r.*m = std::uint32_t(toInteger(v, lo, hi)); }};
}
template <class R>
FieldRow<R> colorField(const char* name, std::uint32_t R::*m) {
  return {name, [m](const R& r) { return QJsonValue(colorText(r.*m)); },
          [m](R& r, const QJsonValue& v) { r.*m = toColorRef(v); }};
}
template <class R>
FieldRow<R> flagField(const char* name, bool R::*m) {
  return {name, [m](const R& r) { return QJsonValue(r.*m); }, [m](R& r, const QJsonValue& v) { r.*m = toFlag(v); }};
}
template <class R>
FieldRow<R> textField(const char* name, std::string R::*m, std::size_t maxBytes) {
  return {name, [m](const R& r) { return QJsonValue(fromPayloadText(r.*m)); },
          [m, maxBytes, name](R& r, const QJsonValue& v) {
            if (!v.isString()) bad("text needed");
            std::string s = toPayloadText(v.toString());
            // Latin-1 text has one byte per character, so the byte limit equals the character
            // limit.
            if (s.size() > maxBytes) bad(QString("%1 holds at most %2 characters").arg(name).arg(maxBytes));
            r.*m = std::move(s);
          }};
}
template <class R, class T, std::size_t N>
FieldRow<R> arrayField(const char* name, std::array<T, N> R::*m, std::int64_t lo, std::int64_t hi) {
  return {name,
          [m](const R& r) {
            QJsonArray a;
            for (T x : r.*m) a.append(qint64(x));
            return QJsonValue(a);
          },
          [m, lo, hi, name](R& r, const QJsonValue& v) {
            // toArray of a non-array is empty; the isArray test makes that case report the
            // expected count too.
            const QJsonArray a = v.toArray();
            if (!v.isArray() || a.size() != qsizetype(N)) bad(QString("%1 needs an array of %2 numbers").arg(name).arg(N));
            // Each element is range-checked on its own and converted to T; Reserved113 elements
            // must lie in 0..255.
            for (std::size_t i = 0; i < N; ++i) (r.*m)[i] = T(toInteger(a[qsizetype(i)], lo, hi));
          }};
}

}  // namespace

std::string toPayloadText(const QString& s) {
  std::string out;
  out.reserve(std::size_t(s.size()));
  for (QChar c : s) {
    // Characters above U+00FF are refused rather than replaced. Each QChar is one UTF-16 unit, so
    // characters outside the Basic Multilingual Plane are refused through their surrogates.
    if (c.unicode() > 0xFF) bad("\"" + s + "\" has a character outside Latin-1, which a payload cannot hold");
    out.push_back(char(c.unicode()));
  }
  return out;
}

// Each byte becomes the code point of the same value, the inverse of toPayloadText.
QString fromPayloadText(const std::string& s) { return QString::fromLatin1(s.data(), qsizetype(s.size())); }

const std::vector<FieldRow<PayloadHeader>>& headerFields() {
  using H = PayloadHeader;
  // Built once on first call as a function-local static; the returned reference stays valid for
  // the rest of the program.
  static const std::vector<FieldRow<H>> rows = {
      computed("PayloadSize", &H::PayloadSize),
      computed("ExeFileSize", &H::ExeFileSize),
      computed("ItemCount", &H::ItemCount),
      computed("MelodyCount", &H::MelodyCount),
      computed("MaskCount", &H::MaskCount),
      int32Field("Seconds", &H::Seconds, 1, INT32_MAX),
      int32Field("DisplayOrder", &H::DisplayOrder, 0, 2),
      computed("ItemsSize", &H::ItemsSize),
      computed("BackPictureSize", &H::BackPictureSize),
      computed("BackPictureRawSize", &H::BackPictureRawSize),
      computed("MasksSize", &H::MasksSize),
      computed("PreviewSize", &H::PreviewSize),
      computed("MusicSize", &H::MusicSize),
      computed("ExtraDataSize", &H::ExtraDataSize),
      computed("BannerSize", &H::BannerSize),
      computed("FlashControlSize", &H::FlashControlSize),
      colorField("BackColor1", &H::BackColor1),
      colorField("BackColor2", &H::BackColor2),
      int32Field("BackStyle", &H::BackStyle, 1, 8),
      int32Field("BackPictureMode", &H::BackPictureMode, 0, 2),
      flagField("RandomBackColors", &H::RandomBackColors),
      flagField("RandomBackStyle", &H::RandomBackStyle),
      flagField("BackPerItem", &H::BackPerItem),
      uint32Field("Stretch", &H::Stretch, 0, 5),
      flagField("Loop", &H::Loop),
      flagField("Mute", &H::Mute),
      flagField("ShuffleMelody", &H::ShuffleMelody),
      flagField("DesktopStart", &H::DesktopStart),
      flagField("IntroItem", &H::IntroItem),
      flagField("PlayOneRandom", &H::PlayOneRandom),
      flagField("ExitMouseMove", &H::ExitMouseMove),
      flagField("ExitMouseButton", &H::ExitMouseButton),
      flagField("ExitKeyboard", &H::ExitKeyboard),
      flagField("ExitESC", &H::ExitESC),
      flagField("HideGeneralTab", &H::HideGeneralTab),
      flagField("HidePositionTab", &H::HidePositionTab),
      flagField("HideEffectsTab", &H::HideEffectsTab),
      flagField("HideSoundTab", &H::HideSoundTab),
      flagField("HideBehaviorTab", &H::HideBehaviorTab),
      int32Field("EffectSpeed", &H::EffectSpeed, 1, 10),
      textField("BackPictureExt", &H::BackPictureExt, 5),
      arrayField("Reserved113", &H::Reserved113, 0, 255),
      arrayField("Reserved120", &H::Reserved120, INT32_MIN, INT32_MAX),
      int32Field("Reserved148", &H::Reserved148),
      arrayField("Reserved152", &H::Reserved152, 0, 255),
      int32Field("Reserved160", &H::Reserved160),
  };
  return rows;
}

const std::vector<FieldRow<ItemEntry>>& itemFields() {
  using E = ItemEntry;
  static const std::vector<FieldRow<E>> rows = {
      computed("Start", &E::Start),
      computed("RawSize", &E::RawSize),
      computed("StoredSize", &E::StoredSize),
      textField("Ext", &E::Ext, 5),
      int32Field("CaptionPosition", &E::CaptionPosition, 0, 5),
      colorField("CaptionColor", &E::CaptionColor),
      int32Field("CaptionMargin", &E::CaptionMargin, 0, 10000),
      colorField("CaptionBackColor", &E::CaptionBackColor),
      textField("CaptionFont", &E::CaptionFont, 251),
      int32Field("CaptionStyle", &E::CaptionStyle, 0, 15),
      int32Field("CaptionSize", &E::CaptionSize, 1, 1000),
      textField("Caption", &E::Caption, 251),
      int32Field("CaptionTransparent", &E::CaptionTransparent, 0, 1),
      int32Field("CaptionMultiLine", &E::CaptionMultiLine, 0, 1),
      int32Field("CaptionShadow", &E::CaptionShadow, 0, 1),
      int32Field("Duration", &E::Duration),
      int32Field("SizeMode", &E::SizeMode, -1, 5),
      int32Field("MaskIndex", &E::MaskIndex, -1, INT32_MAX),
      int32Field("Filter", &E::Filter, 0, 2),
  };
  return rows;
}

const std::vector<FieldRow<MaskEntry>>& maskFields() {
  using E = MaskEntry;
  static const std::vector<FieldRow<E>> rows = {
      computed("Start", &E::Start),
      computed("RawSize", &E::RawSize),
      computed("StoredSize", &E::StoredSize),
      {"Kind", [](const E& e) { return QJsonValue(int(e.Kind)); },
       [](E& e, const QJsonValue& v) { e.Kind = std::uint8_t(toInteger(v, 0, 255)); }},
  };
  return rows;
}

const std::vector<FieldRow<MelodyEntry>>& melodyFields() {
  using E = MelodyEntry;
  static const std::vector<FieldRow<E>> rows = {
      computed("Start", &E::Start),
      computed("RawSize", &E::RawSize),
      computed("StoredSize", &E::StoredSize),
      textField("Ext", &E::Ext, 5),
  };
  return rows;
}

template <class Record>
void setField(const std::vector<FieldRow<Record>>& rows, Record& r, const QString& name, const QJsonValue& v) {
  for (const FieldRow<Record>& row : rows) {
    if (row.name != name) continue;
    // A computed row matches by name but has no setter, so the request is refused rather than
    // ignored.
    if (!row.set) bad(name + " is computed by the pack tool and cannot be set");
    try {
      row.set(r, v);
    } catch (const std::exception& e) {
      // The inner message gets the field name in front, e.g. "Seconds: 0 is outside
      // 1..2147483647".
      bad(name + ": " + QString::fromStdString(e.what()));
    }
    return;
  }
  // No row matched: names are compared exactly, case included.
  bad("unknown field " + name);
}

// Explicit instantiations for the four record types, since the template body is defined only in
// this file.
template void setField(const std::vector<FieldRow<PayloadHeader>>&, PayloadHeader&, const QString&, const QJsonValue&);
template void setField(const std::vector<FieldRow<ItemEntry>>&, ItemEntry&, const QString&, const QJsonValue&);
template void setField(const std::vector<FieldRow<MaskEntry>>&, MaskEntry&, const QString&, const QJsonValue&);
template void setField(const std::vector<FieldRow<MelodyEntry>>&, MelodyEntry&, const QString&, const QJsonValue&);

}  // namespace lantern::pack
