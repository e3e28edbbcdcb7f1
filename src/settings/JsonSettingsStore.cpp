#include "settings/JsonSettingsStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLockFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <cmath>
#include <cstdlib>
#include <exception>

#include "settings/SettingsKey.h"
#include "settings/SettingsTable.h"

namespace lantern::settings {
namespace {

QString toQString(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

// Key paths come from saver titles, which are byte strings: UTF-8 when they
// are valid UTF-8 (what the pack tool writes), else one code point per byte.
QString keyToJson(std::string_view key) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString s = utf8(QByteArrayView(key.data(), static_cast<qsizetype>(key.size())));
  if (!utf8.hasError()) return s;
  return QString::fromLatin1(key.data(), static_cast<qsizetype>(key.size()));
}

QString nameToJson(std::string_view name) { return keyToJson(name); }

// Text values keep their bytes exactly: byte b is code point b.
QString textToJson(std::string_view bytes) {
  return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// The inverse of textToJson; a code point above 255 (only in a hand-edited
// file) becomes its UTF-8 bytes, all of which are 128 or more.
std::string textFromJson(const QString& s) {
  std::string out;
  out.reserve(static_cast<std::size_t>(s.size()));
  for (char32_t cp : s.toUcs4()) {
    if (cp <= 0xFF) {
      out += static_cast<char>(cp);
    } else {
      QByteArray u = QString::fromUcs4(&cp, 1).toUtf8();
      out.append(u.constData(), static_cast<std::size_t>(u.size()));
    }
  }
  return out;
}

// A text kept as a list of its byte values (the effect selection): every
// element a whole number 0..255.
std::optional<std::string> bytesFromJsonArray(const QJsonArray& a) {
  std::string out;
  out.reserve(static_cast<std::size_t>(a.size()));
  for (const QJsonValue& e : a) {
    const double d = e.toDouble(-1);
    if (!e.isDouble() || d < 0 || d > 255 || d != std::floor(d)) return std::nullopt;
    out += static_cast<char>(static_cast<unsigned char>(d));
  }
  return out;
}

StoreValue valueFromJson(const QJsonValue& v) {
  switch (v.type()) {
    case QJsonValue::Double: {
      double d = v.toDouble();
      if (d != std::floor(d)) return OtherType{"fractional number"};
      // A 32-bit value may be written signed or unsigned.
      if (d < -2147483648.0 || d > 4294967295.0) return OtherType{"number beyond 32 bits"};
      auto wide = static_cast<std::int64_t>(d);
      return static_cast<std::int32_t>(static_cast<std::uint32_t>(wide & 0xFFFFFFFF));
    }
    case QJsonValue::String:
      return textFromJson(v.toString());
    case QJsonValue::Bool:
      return OtherType{"boolean"};
    case QJsonValue::Null:
      return OtherType{"null"};
    case QJsonValue::Array:
      if (std::optional<std::string> bytes = bytesFromJsonArray(v.toArray())) return *bytes;
      return OtherType{"array"};
    case QJsonValue::Object:
      return OtherType{"object"};
    default:
      return OtherType{"undefined"};
  }
}

// The saver's text settings are lists of numbers (the effect selection), so
// they are written as numbers; every other text as a string.
bool isByteList(std::string_view valueName) {
  for (const SettingDecl& d : settingsTable())
    if (d.kind == SettingKind::Text && d.valueName == valueName) return true;
  return false;
}

QJsonValue valueToJson(std::string_view name, const StoreValue& v) {
  if (const auto* i = std::get_if<std::int32_t>(&v)) return QJsonValue(static_cast<qint64>(*i));
  if (const auto* t = std::get_if<std::string>(&v)) {
    if (!isByteList(name)) return QJsonValue(textToJson(*t));
    QJsonArray bytes;
    for (const char c : *t) bytes.append(static_cast<unsigned char>(c));
    return bytes;
  }
  return QJsonValue(QJsonValue::Null);  // OtherType is never written by the program
}

// Where a key's values live in the file. A saver's settings are under
// "savers", by title; the desktop's wallpaper values are "desktop"; any
// other key path is under "keys", by its path. Files of earlier versions
// kept every key path as a member of the top object; they are still read,
// and the next write moves their keys to their places.
const QString kSavers = QStringLiteral("savers");
const QString kDesktop = QStringLiteral("desktop");
const QString kKeys = QStringLiteral("keys");

bool isSection(const QString& member) {
  return member == kSavers || member == kDesktop || member == kKeys;
}

struct KeyPlace {
  QString section;
  std::optional<QString> member;  // none: the section is the key itself
};

KeyPlace placeOf(std::string_view key) {
  if (key == kDesktopSettingsKey) return {kDesktop, std::nullopt};
  if (key == kProductKey) return {kSavers, QString()};
  if (key.size() > kProductKey.size() && key.substr(0, kProductKey.size()) == kProductKey &&
      key[kProductKey.size()] == '\\')
    return {kSavers, keyToJson(key.substr(kProductKey.size() + 1))};
  return {kKeys, keyToJson(key)};
}

// The key's object; an empty object when the file does not hold it.
QJsonObject keyObject(const QJsonObject& root, const KeyPlace& place) {
  const QJsonValue section = root.value(place.section);
  if (!place.member) return section.toObject();
  return section.toObject().value(*place.member).toObject();
}

bool holdsKey(const QJsonObject& root, const KeyPlace& place) {
  const QJsonValue section = root.value(place.section);
  if (!place.member) return section.isObject();
  return section.toObject().value(*place.member).isObject();
}

void setKeyObject(QJsonObject& root, const KeyPlace& place, const QJsonObject& values) {
  if (!place.member) {
    root.insert(place.section, values);
    return;
  }
  QJsonObject section = root.value(place.section).toObject();
  section.insert(*place.member, values);
  root.insert(place.section, section);
}

// A file of an earlier version: its key paths move to their places, where a
// key written in the new form wins.
void moveOldKeys(QJsonObject& root) {
  const QStringList members = root.keys();
  for (const QString& member : members) {
    if (isSection(member)) continue;
    const QByteArray path = member.toUtf8();
    const KeyPlace place = placeOf(std::string_view(path.constData(), std::size_t(path.size())));
    if (!holdsKey(root, place)) setKeyObject(root, place, root.value(member).toObject());
    root.remove(member);
  }
}

enum class FileState { Missing, Unreadable, Damaged, Usable };

struct LoadedFile {
  FileState state = FileState::Missing;
  QJsonObject root;
  std::string reason;
};

LoadedFile loadFile(const QString& path) {
  QFileInfo info(path);
  if (!info.exists()) return {FileState::Missing, {}, {}};
  if (!info.isFile()) return {FileState::Unreadable, {}, "it is not a regular file"};
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    return {FileState::Unreadable, {}, f.errorString().toStdString()};
  // The size of the file opened (a write replaces the file, never changes
  // it), so that a small file takes a small buffer.
  if (f.size() > kMaxSettingsFileBytes) return {FileState::Damaged, {}, "it is larger than 4 MiB"};
  QByteArray data = f.read(f.size() + 1);
  if (data.size() > kMaxSettingsFileBytes)
    return {FileState::Damaged, {}, "it is larger than 4 MiB"};
  if (f.error() != QFileDevice::NoError)
    return {FileState::Unreadable, {}, f.errorString().toStdString()};
  QJsonParseError err{};
  QJsonDocument doc = QJsonDocument::fromJson(data, &err);
  if (err.error != QJsonParseError::NoError)
    return {FileState::Damaged, {},
            "it is not valid JSON: " + err.errorString().toStdString() + " at offset " +
                std::to_string(err.offset)};
  if (!doc.isObject()) return {FileState::Damaged, {}, "it is not a JSON object"};
  QJsonObject root = doc.object();
  for (auto it = root.begin(); it != root.end(); ++it) {
    if (!it.value().isObject())
      return {FileState::Damaged, {},
              "its entry \"" + it.key().toStdString() + "\" is not a JSON object"};
    if (it.key() != kSavers && it.key() != kKeys) continue;
    const QJsonObject section = it.value().toObject();
    for (auto k = section.begin(); k != section.end(); ++k)
      if (!k.value().isObject())
        return {FileState::Damaged, {},
                "its entry \"" + it.key().toStdString() + "\" / \"" + k.key().toStdString() +
                    "\" is not a JSON object"};
  }
  return {FileState::Usable, root, {}};
}

QString backupNameFor(const QString& path) {
  QString base = path + ".corrupt-" + QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss");
  QString name = base;
  for (int n = 2; QFileInfo::exists(name); ++n) name = base + "-" + QString::number(n);
  return name;
}

bool makeFolder(const QString& folder) {
  QDir dir(folder);
  if (dir.exists()) return true;
  if (!QDir().mkpath(folder)) return false;
  QFile::setPermissions(folder,
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  return true;
}

StoreWriteResult failure(std::string why, std::string kept = {}) {
  return {false, std::move(why), std::move(kept)};
}

}  // namespace

JsonSettingsStore::JsonSettingsStore(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::filesystem::path JsonSettingsStore::defaultFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') return std::filesystem::path(xdg) / "lanternslide";
  return std::filesystem::path(QDir::homePath().toStdString()) / ".config" / "lanternslide";
}

std::filesystem::path JsonSettingsStore::filePath() const { return folder_ / "settings.json"; }

std::optional<KeyValues> JsonSettingsStore::readKey(std::string_view key) {
  const QString path = toQString(filePath());
  LoadedFile file = loadFile(path);
  switch (file.state) {
    case FileState::Missing:
      return std::nullopt;
    case FileState::Unreadable:
    case FileState::Damaged:
      damage_ = DamagedFile{path.toStdString(), file.reason,
                            file.state == FileState::Damaged};
      return std::nullopt;
    case FileState::Usable:
      break;
  }
  const KeyPlace place = placeOf(key);
  QJsonObject obj;
  if (holdsKey(file.root, place))
    obj = keyObject(file.root, place);
  else if (const QJsonValue old = file.root.value(keyToJson(key)); old.isObject() && !isSection(keyToJson(key)))
    obj = old.toObject();
  else
    return std::nullopt;
  KeyValues values;
  for (auto v = obj.begin(); v != obj.end(); ++v)
    values[v.key().toStdString()] = valueFromJson(v.value());
  return values;
}

StoreWriteResult JsonSettingsStore::writeKey(std::string_view key, const NamedValues& values) {
  const QString folder = toQString(folder_);
  const QString path = toQString(filePath());
  if (!makeFolder(folder)) return failure("cannot create the folder " + folder.toStdString());

  QLockFile lock(path + ".lock");
  if (!lock.tryLock(lockTimeoutMs_)) {
    if (lock.error() == QLockFile::LockFailedError)
      return failure("another program keeps " + path.toStdString() + " locked");
    return failure("cannot create the lock file " + path.toStdString() + ".lock");
  }

  LoadedFile file = loadFile(path);
  if (file.state == FileState::Unreadable)
    return failure("cannot read " + path.toStdString() + ": " + file.reason);

  std::string kept;
  if (file.state == FileState::Damaged) {
    QString backup = backupNameFor(path);
    if (!QFile::rename(path, backup))
      return failure("cannot move the damaged file " + path.toStdString() + " aside");
    kept = backup.toStdString();
    file.root = QJsonObject();
  }

  moveOldKeys(file.root);
  const KeyPlace place = placeOf(key);
  QJsonObject obj = keyObject(file.root, place);
  for (const auto& [name, value] : values) obj.insert(nameToJson(name), valueToJson(name, value));
  setKeyObject(file.root, place, obj);

  QSaveFile out(path);
  out.setDirectWriteFallback(false);
  if (!out.open(QIODevice::WriteOnly))
    return failure("cannot write " + path.toStdString() + ": " + out.errorString().toStdString(),
                   kept);
  const QByteArray data = QJsonDocument(file.root).toJson(QJsonDocument::Indented);
  if (out.write(data) != data.size()) {
    out.cancelWriting();
    return failure("cannot write " + path.toStdString() + ": " + out.errorString().toStdString(),
                   kept);
  }
  if (beforeReplace_) {
    try {
      beforeReplace_();
    } catch (const std::exception& e) {
      out.cancelWriting();
      return failure(std::string("writing was interrupted: ") + e.what(), kept);
    }
  }
  if (!out.commit())
    return failure("cannot write " + path.toStdString() + ": " + out.errorString().toStdString(),
                   kept);
  return {true, {}, kept};
}

}  // namespace lantern::settings
