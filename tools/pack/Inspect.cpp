/*
 * Turns a read payload into a JSON object, and that object into readable text. inspectPayload
 * gathers the header through its field rows, the start and size of each section, the extra strings
 * except the effect selection, the effects as numbers, and the item, mask and melody directories,
 * each entry with its absolute file position. inspectText reads only that JSON and never the
 * payload, so objects added afterwards, such as "settings", are printed too. With
 * Reserved::Hidden, fields named with the "Reserved" prefix and strings without a name are
 * dropped.
 */
#include "Inspect.h"

#include <QJsonArray>

#include "Fields.h"
#include "payload/EntrySource.h"
#include "core/EffectTable.h"

namespace lantern::pack {
namespace {

// Short lists are shown with their names; longer ones as ranges.
constexpr std::size_t kNamedListLength = 8;

// Reserved fields are found by name alone, so any field row whose name has this prefix is hidden
// under Reserved::Hidden.
bool isReserved(const QString& name) { return name.startsWith("Reserved"); }

// QJsonObject keeps its keys sorted, so the order of the rows is lost here; the text form gets it
// back by passing namesOf(rows) to fieldLines.
template <class Record>
QJsonObject toJson(const std::vector<FieldRow<Record>>& rows, const Record& r, Reserved reserved) {
  QJsonObject o;
  for (const FieldRow<Record>& row : rows)
    if (reserved == Reserved::Shown || !isReserved(row.name)) o[row.name] = row.get(r);
  return o;
}

template <class Entry>
QJsonArray directory(const payload::Payload& p, const std::vector<Entry>& entries,
                     const std::vector<FieldRow<Entry>>& rows, Reserved reserved) {
  QJsonArray a;
  for (const Entry& e : entries) {
    QJsonObject o = toJson(rows, e, reserved);
    o["position"] = qint64(payload::sourceOf(p, e).position);  // absolute, in the file
    a.append(o);
  }
  return a;
}

// Renders one JSON value for a NAME=VALUE line: booleans as 1 or 0, numbers as integers, arrays as
// [a,b] with each element rendered the same way, and strings bare when they can be read back
// without quotes.
std::string text(const QJsonValue& v) {
  if (v.isBool()) return v.toBool() ? "1" : "0";
  if (v.isDouble()) return std::to_string(v.toInteger());
  if (v.isArray()) {
    std::string s;
    for (const QJsonValue& x : v.toArray()) s += (s.empty() ? "" : ",") + text(x);
    return "[" + s + "]";
  }
  const QString s = v.toString();
  // Empty text and text with a space, quote or line break are quoted, so a b becomes "a b" and an
  // empty string becomes "", which keeps each pair a single space-separated token.
  const bool plain = !s.isEmpty() && !s.contains(' ') && !s.contains('"') && !s.contains('\n') && !s.contains('\r');
  if (plain) return s.toStdString();
  QString quoted = s;
  // The backslash is escaped first; escaping it after the quotes and line breaks would double the
  // backslashes those escapes add.
  quoted.replace('\\', "\\\\").replace('"', "\\\"").replace('\n', "\\n").replace('\r', "\\r");
  return "\"" + quoted.toStdString() + "\"";
}

// NAME=VALUE pairs, wrapped at about 100 columns under an indent.
std::string fieldLines(const QJsonObject& o, const std::vector<QString>& order, const std::string& indent,
                       const QStringList& skip = {}) {
  std::string out, line;
  for (const QString& name : order) {
    if (!o.contains(name) || skip.contains(name)) continue;
    const std::string pair = name.toStdString() + "=" + text(o[name]);
    // A pair starts a new line when it, plus a space, would take the line past 100 characters; the
    // non-empty test puts a single pair longer than 100 on a line of its own instead of emitting
    // an empty line.
    if (!line.empty() && line.size() + 1 + pair.size() > 100) {
      out += indent + line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + pair;
  }
  if (!line.empty()) out += indent + line + "\n";
  return out;
}

template <class Record>
std::vector<QString> namesOf(const std::vector<FieldRow<Record>>& rows) {
  std::vector<QString> names;
  for (const FieldRow<Record>& row : rows) names.push_back(row.name);
  return names;
}

// Entry keys left out of the NAME=VALUE lines; RawSize, StoredSize and position are printed in
// each entry's summary line instead.
const QStringList kComputed = {"Start", "RawSize", "StoredSize", "position"};

}  // namespace

// Picks one of three forms: "all N" only for exactly 1..kEffectCount in ascending order, numbers
// with names for at most kNamedListLength effects, and runs for longer lists.
std::string effectListText(const std::vector<int>& effects) {
  if (effects.empty()) return "none";
  bool allInOrder = effects.size() == std::size_t(kEffectCount);
  // A full list in another order, such as 2,1,3,…, fails this test and falls through to ranges.
  for (std::size_t i = 0; allInOrder && i < effects.size(); ++i) allInOrder = effects[i] == int(i) + 1;
  if (allInOrder) return "all " + std::to_string(kEffectCount);
  std::string out;
  if (effects.size() <= kNamedListLength) {
    for (int e : effects) {
      // When effectName gives an empty name, only the number is printed.
      const std::string_view name = effectName(e);
      out += (out.empty() ? "" : ", ") + std::to_string(e);
      if (!name.empty()) out += " \"" + std::string(name) + "\"";
    }
    return "[" + out + "]";
  }
  // Ascending runs as ranges, in the stored order.
  for (std::size_t i = 0; i < effects.size();) {
    std::size_t j = i;
    while (j + 1 < effects.size() && effects[j + 1] == effects[j] + 1) ++j;
    out += (out.empty() ? "" : ", ") + std::to_string(effects[i]);
    if (j > i) out += "-" + std::to_string(effects[j]);
    i = j + 1;
  }
  return std::to_string(effects.size()) + " effects: " + out;
}

QJsonObject inspectPayload(const payload::Payload& p, Reserved reserved) {
  using payload::Section;
  QJsonObject out;
  out["file"] = QString::fromStdString(p.exePath);
  out["length"] = qint64(p.layout.fileLength());
  out["payloadStart"] = qint64(p.layout.payloadStart());
  out["header"] = toJson(headerFields(), p.header, reserved);

  QJsonObject sections;
  for (Section s : payload::kAllSections) {
    const auto span = p.layout[s];
    sections[QString::fromLatin1(payload::sectionName(s).data())] =
        QJsonObject{{"start", qint64(span.start)}, {"size", qint64(span.size)}};
  }
  out["sections"] = sections;

  // The effect selection is shown as numbers under "effects", not as text.
  QJsonObject strings;
  for (std::size_t i = 0; i < payload::kExtraStringCount; ++i) {
    const std::string_view name = payload::extraStringName(i);
    // The Effect string holds raw effect numbers, one per byte, so it is emitted as the "effects"
    // array below.
    if (i == std::size_t(payload::ExtraString::Effect)) continue;
    if (name.empty() && reserved == Reserved::Hidden) continue;
    // An unnamed string reaches this point only under Reserved::Shown and is keyed by its index,
    // for example "7".
    const QString key = name.empty() ? QString::number(i) : QString::fromLatin1(name.data(), qsizetype(name.size()));
    strings[key] = fromPayloadText(p.extra.strings[i]);
  }
  out["strings"] = strings;
  QJsonArray effects;
  for (unsigned char c : p.extra.Effect()) effects.append(int(c));
  out["effects"] = effects;

  out["items"] = directory(p, p.items, itemFields(), reserved);
  out["masks"] = directory(p, p.masks, maskFields(), reserved);
  out["melodies"] = directory(p, p.melodies, melodyFields(), reserved);
  return out;
}

// Missing keys fall back to Qt's defaults, so an absent array counts as 0 entries and an absent
// number as 0.
std::string inspectText(const QJsonObject& in) {
  std::string out;
  const QJsonObject header = in["header"].toObject();
  const QJsonArray items = in["items"].toArray(), masks = in["masks"].toArray(), melodies = in["melodies"].toArray();
  out += "saver     " + in["file"].toString().toStdString() + " (" + std::to_string(in["length"].toInteger()) +
         " bytes, payload from byte " + std::to_string(in["payloadStart"].toInteger()) + ")\n";
  out += "contents  " + std::to_string(items.size()) + " items, " + std::to_string(masks.size()) + " masks, " +
         std::to_string(melodies.size()) + " melodies";
  const QJsonObject sections = in["sections"].toObject();
  for (const auto& [section, label] : {std::pair{"Preview", "preview"}, std::pair{"Banner", "banner"},
                                        std::pair{"BackPicture", "background picture"}})
    if (sections[section].toObject()["size"].toInteger() > 0) out += std::string(", ") + label;
  out += "\n\nheader (--set NAME=VALUE)\n";
  // These size and count fields are left out of the header lines, which list only what --set
  // takes.
  const QStringList computedHeader = {"PayloadSize", "ExeFileSize", "ItemCount", "MelodyCount", "MaskCount",
                                      "ItemsSize", "BackPictureSize", "BackPictureRawSize", "MasksSize",
                                      "PreviewSize", "MusicSize", "ExtraDataSize", "BannerSize", "FlashControlSize"};
  out += fieldLines(header, namesOf(headerFields()), "  ", computedHeader);

  out += "\nstrings (--string NAME=TEXT)\n";
  const QJsonObject strings = in["strings"].toObject();
  // Strings come out in sorted key order, and empty ones are skipped.
  for (auto it = strings.begin(); it != strings.end(); ++it)
    if (!it.value().toString().isEmpty()) out += "  " + it.key().toStdString() + "=" + text(it.value()) + "\n";

  std::vector<int> effects;
  for (const QJsonValue& e : in["effects"].toArray()) effects.push_back(e.toInt());
  out += "\neffects   " + effectListText(effects) + "\n";

  const auto list = [&](const char* title, const QJsonArray& entries, const std::vector<QString>& order) {
    if (entries.isEmpty()) return;
    out += std::string("\n") + title + "\n";
    for (qsizetype i = 0; i < entries.size(); ++i) {
      const QJsonObject e = entries[i].toObject();
      // A StoredSize of 0 means the entry is not compressed, so only the raw size is printed.
      const qint64 raw = e["RawSize"].toInteger(), stored = e["StoredSize"].toInteger();
      out += "  " + std::to_string(i) + ": " + std::to_string(raw) + " bytes" +
             (stored > 0 ? " (" + std::to_string(stored) + " compressed)" : std::string()) + " at byte " +
             std::to_string(e["position"].toInteger()) + "\n";
      out += fieldLines(e, order, "     ", kComputed);
    }
  };
  list("items (--item-set NAME=VALUE)", items, namesOf(itemFields()));
  list("masks (--mask-set NAME=VALUE)", masks, namesOf(maskFields()));
  list("melodies (--music-set NAME=VALUE)", melodies, namesOf(melodyFields()));

  // inspectPayload never makes "settings"; it appears only when a caller has added it to the
  // object.
  if (in.contains("settings")) {
    const QJsonObject s = in["settings"].toObject();
    out += "\nstored settings of this user (" + s["file"].toString().toStdString() + ", key " +
           text(s["key"]) + ")\n";
    const QJsonObject values = s["values"].toObject();
    if (values.isEmpty()) out += "  none\n";
    for (auto it = values.begin(); it != values.end(); ++it)
      out += "  " + it.key().toStdString() + "=" + text(it.value()) + "\n";
    for (const QJsonValue& e : s["errors"].toArray()) out += "  error: " + e.toString().toStdString() + "\n";
    if (s.contains("damaged")) out += "  damaged: " + s["damaged"].toString().toStdString() + "\n";
  }
  return out;
}

}  // namespace lantern::pack
