#include "Inspect.h"

#include <QJsonArray>

#include "Fields.h"
#include "payload/EntrySource.h"

namespace lantern::pack {
namespace {

template <class Record>
QJsonObject toJson(const std::vector<FieldRow<Record>>& rows, const Record& r) {
  QJsonObject o;
  for (const FieldRow<Record>& row : rows) o[row.name] = row.get(r);
  return o;
}

template <class Entry>
QJsonArray directory(const payload::Payload& p, const std::vector<Entry>& entries,
                     const std::vector<FieldRow<Entry>>& rows) {
  QJsonArray a;
  for (const Entry& e : entries) {
    QJsonObject o = toJson(rows, e);
    o["position"] = qint64(payload::sourceOf(p, e).position);  // absolute, in the file
    a.append(o);
  }
  return a;
}

}  // namespace

QJsonObject inspectPayload(const payload::Payload& p) {
  using payload::Section;
  QJsonObject out;
  out["file"] = QString::fromStdString(p.exePath);
  out["length"] = qint64(p.layout.fileLength());
  out["payloadStart"] = qint64(p.layout.payloadStart());
  out["header"] = toJson(headerFields(), p.header);

  QJsonObject sections;
  for (Section s : payload::kAllSections) {
    const auto span = p.layout[s];
    sections[QString::fromLatin1(payload::sectionName(s).data())] =
        QJsonObject{{"start", qint64(span.start)}, {"size", qint64(span.size)}};
  }
  out["sections"] = sections;

  QJsonObject strings;
  for (std::size_t i = 0; i < payload::kExtraStringCount; ++i) {
    const std::string_view name = payload::extraStringName(i);
    const QString key = name.empty() ? QString::number(i) : QString::fromLatin1(name.data(), qsizetype(name.size()));
    strings[key] = fromPayloadText(p.extra.strings[i]);
  }
  out["strings"] = strings;
  QJsonArray effects;
  for (unsigned char c : p.extra.Effect()) effects.append(int(c));
  out["effects"] = effects;

  out["items"] = directory(p, p.items, itemFields());
  out["masks"] = directory(p, p.masks, maskFields());
  out["melodies"] = directory(p, p.melodies, melodyFields());
  return out;
}

}  // namespace lantern::pack
