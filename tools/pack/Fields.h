#pragma once
// The named fields of the header and of the directory entries, listed once
// for the manifest, the command line and --inspect. Each row reads a field
// into JSON and sets it from JSON (numbers may also come as text, as they do
// from the command line). Rows without a setter are computed by the writer.
#include <QJsonValue>
#include <QString>

#include <functional>
#include <vector>

#include "payload/Records.h"

namespace lantern::pack {

template <class Record>
struct FieldRow {
  QString name;
  std::function<QJsonValue(const Record&)> get;
  std::function<void(Record&, const QJsonValue&)> set;  // null: computed by the writer
};

const std::vector<FieldRow<payload::PayloadHeader>>& headerFields();
const std::vector<FieldRow<payload::ItemEntry>>& itemFields();
const std::vector<FieldRow<payload::MaskEntry>>& maskFields();
const std::vector<FieldRow<payload::MelodyEntry>>& melodyFields();

// Sets the named field; throws std::runtime_error for an unknown name, a
// computed field or a value that does not fit.
template <class Record>
void setField(const std::vector<FieldRow<Record>>& rows, Record& r, const QString& name, const QJsonValue& v);

// Payload texts are single-byte characters: Latin-1 here.
std::string toPayloadText(const QString& s);
QString fromPayloadText(const std::string& s);

}  // namespace lantern::pack
