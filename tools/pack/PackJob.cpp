/*
 * Collects a saver's settings, from a JSON manifest or from one call per option, into a PackJob,
 * then turns them into the SaverContent that gets packed. Item, mask and melody requests are
 * appended in order, and the field setters act on the last one, so a file must be added before its
 * fields are set. content() checks that each named file exists and fills in the extension, mask
 * kind, storage, title and effect defaults the caller did not set; fillPreview then makes a
 * preview from the first picture item when no preview file was given.
 */
#include "PackJob.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <stdexcept>

#include "Fields.h"
#include "Preview.h"
#include "media/MediaKind.h"
#include "show/PictureLoader.h"

namespace lantern::pack {
namespace {

namespace fs = std::filesystem;
using payload::ExtraString;
using payload::ItemEntry;
using payload::MaskEntry;
using payload::MelodyEntry;
using payload::Storage;

[[noreturn]] void bad(const QString& what) { throw std::runtime_error(what.toStdString()); }

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

std::string extensionOf(const fs::path& file) { return file.extension().string(); }

// Takes a JSON boolean or one of the listed words, ignoring case and surrounding spaces; anything
// else, including a JSON number, throws.
Compression toCompression(const QJsonValue& v) {
  if (v.isBool()) return v.toBool() ? Compression::Yes : Compression::No;
  const QString s = v.toString().trimmed().toLower();
  if (s == "auto") return Compression::Auto;
  if (s == "yes" || s == "true" || s == "1" || s == "zlib") return Compression::Yes;
  if (s == "no" || s == "false" || s == "0" || s == "plain") return Compression::No;
  bad("compress must be auto, yes or no");
}

// Formats that are compressed already gain nothing from zlib.
Storage storageFor(Compression c, const std::string& ext) {
  if (c == Compression::Yes) return Storage::Compressed;
  if (c == Compression::No) return Storage::Plain;
  if (const media::MediaExtension* media = media::mediaExtensionOf(ext))
    return media->compressed ? Storage::Plain : Storage::Compressed;
  static const char* const packedPictures[] = {".jpg", ".jpeg", ".png", ".gif"};
  const std::string e = lower(ext);
  for (const char* p : packedPictures)
    if (e == p) return Storage::Plain;
  return Storage::Compressed;
}

// The kind values 0, 1 and 2 match maskExtension in InputCheck.cpp, which maps them back to an
// extension so the right decoder is picked.
std::uint8_t maskKindFor(const fs::path& file) {
  const std::string e = lower(extensionOf(file));
  if (e == ".bmp") return 0;
  if (e == ".png") return 1;
  if (e == ".gif") return 2;
  bad("mask " + QString::fromStdString(file.string()) + " must be a .bmp, .png or .gif file");
}

fs::path resolve(const fs::path& base, const QString& s) {
  const fs::path p(s.toStdString());
  // Relative paths are taken from base, the manifest's folder; with an empty base they stay
  // relative to the working directory.
  return p.is_absolute() || base.empty() ? p : base / p;
}

// Errors name the entry: "item 3 (beach.jpg): CaptionPosition: ...".
template <class Entry>
void setEntryField(EntryRequest<Entry>& request, const std::vector<FieldRow<Entry>>& rows, const QString& name,
                   const QJsonValue& v, const char* what, std::size_t index) {
  try {
    // compress is not a record field: it sets the request's compression and is not added to
    // setFields.
    if (name == "compress") {
      request.compression = toCompression(v);
      return;
    }
    setField(rows, request.entry, name, v);
    // setFields records which fields were given explicitly, so content() does not overwrite Ext or
    // Kind with values taken from the file.
    request.setFields << name;
  } catch (const std::exception& e) {
    bad(QString("%1 %2 (%3): %4").arg(what).arg(index).arg(QString::fromStdString(request.file.string()), e.what()));
  }
}

template <class Entry>
EntryRequest<Entry>& last(std::vector<EntryRequest<Entry>>& v, const char* what) {
  // Field options apply to the entry added most recently; setting one before any entry exists is
  // an error.
  if (v.empty()) bad(QString("no %1 to set a field of: give the %1 first").arg(what));
  return v.back();
}

template <class Entry, class Add>
void applyEntries(const QJsonValue& list, const fs::path& base, const std::vector<FieldRow<Entry>>& rows,
                  std::vector<EntryRequest<Entry>>& requests, const char* what, Add add) {
  if (!list.isArray()) bad(QString("\"%1\" must be an array").arg(what));
  for (const QJsonValue& v : list.toArray()) {
    if (v.isString()) {
      add(resolve(base, v.toString()));
      continue;
    }
    const QJsonObject o = v.toObject();
    if (!o.contains("file")) bad(QString("every entry of \"%1\" needs a \"file\"").arg(what));
    // Each add pushes onto requests, so requests.back() is the entry just added and
    // requests.size() - 1 is its index.
    add(resolve(base, o["file"].toString()));
    for (auto it = o.begin(); it != o.end(); ++it)
      if (it.key() != "file") setEntryField(requests.back(), rows, it.key(), it.value(), what, requests.size() - 1);
  }
}

}  // namespace

payload::PayloadHeader PackJob::defaultHeader() {
  payload::PayloadHeader h;
  h.Seconds = 5;
  h.DisplayOrder = 0;
  h.Stretch = 0;
  h.EffectSpeed = 5;
  h.BackStyle = 1;
  h.BackColor1 = 0;
  h.BackColor2 = 0x00404040;
  h.Loop = true;
  h.ExitMouseMove = true;
  h.ExitMouseButton = true;
  h.ExitKeyboard = true;
  h.ExitESC = true;
  return h;
}

ItemEntry PackJob::defaultItem() {
  ItemEntry e;
  e.CaptionFont = "Sans";
  e.CaptionSize = 20;
  e.CaptionColor = 0x00FFFFFF;
  e.CaptionBackColor = 0;
  e.CaptionMargin = 10;
  e.SizeMode = -1;
  // MaskIndex -1 passes the check in content(), which rejects only indices at or past the number
  // of masks.
  e.MaskIndex = -1;
  return e;
}

void PackJob::applyManifest(const fs::path& manifest) {
  QFile f(QString::fromStdString(manifest.string()));
  if (!f.open(QIODevice::ReadOnly)) bad("cannot read the manifest " + f.fileName());
  QJsonParseError err{};
  const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &err);
  // err.offset is the byte offset in the manifest at which parsing failed.
  if (err.error != QJsonParseError::NoError)
    bad(QString("manifest %1: %2 at offset %3").arg(f.fileName(), err.errorString()).arg(err.offset));
  if (!doc.isObject()) bad("manifest " + f.fileName() + " must hold a JSON object");
  // The manifest's own folder becomes the base, so relative paths inside it do not depend on the
  // working directory.
  applyManifest(doc.object(), manifest.parent_path());
}

void PackJob::applyManifest(const QJsonObject& m, const fs::path& base) {
  // Keys arrive in QJsonObject's sorted order, not as written; each key fills its own members or
  // list, so this order changes nothing.
  for (auto it = m.begin(); it != m.end(); ++it) {
    const QString key = it.key();
    const QJsonValue v = it.value();
    try {
      if (key == "engine") engine = resolve(base, v.toString());
      else if (key == "output") output = resolve(base, v.toString());
      else if (key == "header") {
        const QJsonObject h = v.toObject();
        for (auto f = h.begin(); f != h.end(); ++f) setHeader(f.key(), f.value());
      } else if (key == "strings") {
        const QJsonObject s = v.toObject();
        for (auto f = s.begin(); f != s.end(); ++f) setString(f.key(), f.value());
      } else if (key == "preview") preview = resolve(base, v.toString());
      else if (key == "banner") banner = resolve(base, v.toString());
      else if (key == "flashControl") flashControl = resolve(base, v.toString());
      else if (key == "background") background = resolve(base, v.toString());
      else if (key == "items")
        applyEntries(v, base, itemFields(), items, "items", [this](const fs::path& p) { addItem(p); });
      else if (key == "masks")
        applyEntries(v, base, maskFields(), masks, "masks", [this](const fs::path& p) { addMask(p); });
      else if (key == "music")
        applyEntries(v, base, melodyFields(), melodies, "music", [this](const fs::path& p) { addMelody(p); });
      else bad("unknown key");
    } catch (const std::exception& e) {
      // Every failure is rethrown with the key in front, for example: manifest "items": items 2
      // (a.jpg): …
      bad("manifest \"" + key + "\": " + QString::fromStdString(e.what()));
    }
  }
}

void PackJob::setHeader(const QString& name, const QJsonValue& v) { setField(headerFields(), header, name, v); }

void PackJob::setString(const QString& nameOrIndex, const QJsonValue& v) {
  std::size_t index = payload::kExtraStringCount;
  bool numeric = false;
  // A name that parses as an unsigned number is used as an index; otherwise it is looked up among
  // the string names, and a name not found leaves index at kExtraStringCount and fails.
  const uint n = nameOrIndex.toUInt(&numeric);
  if (numeric) index = n;
  for (std::size_t i = 0; i < payload::kExtraStringCount && !numeric; ++i)
    if (nameOrIndex == QString::fromLatin1(payload::extraStringName(i).data(), qsizetype(payload::extraStringName(i).size())))
      index = i;
  if (index >= payload::kExtraStringCount) bad("unknown string " + nameOrIndex);
  std::string value;
  if (index == std::size_t(ExtraString::Effect)) {
    // The enabled effects: numbers 1..116, as an array or a comma-separated list.
    QJsonArray numbers = v.toArray();
    if (v.isString()) {
      numbers = {};
      // A text such as "1, 5,9" is split at the commas, and each trimmed part is then parsed like
      // an array element.
      for (const QString& part : v.toString().split(',', Qt::SkipEmptyParts)) numbers.append(part.trimmed());
    } else if (!v.isArray()) {
      bad("Effect needs a list of effect numbers");
    }
    for (const QJsonValue& x : numbers) {
      bool ok = false;
      // Text must parse as an integer; a JSON number that is not whole converts to -1 and fails
      // the range test, and booleans and other values leave ok false.
      const int e = x.isString() ? x.toString().toInt(&ok) : x.toInt(-1);
      if (x.isDouble()) ok = true;
      if (!ok || e < 1 || e > 116) bad("effect numbers are 1..116");
      // Each effect is stored as one byte of the string.
      value.push_back(char(e));
    }
  } else {
    if (!v.isString()) bad("string " + nameOrIndex + " needs a text");
    value = toPayloadText(v.toString());
    // The length limit applies to the converted payload text, not to the QString.
    if (value.size() > 0xFFFF) bad("string " + nameOrIndex + " is longer than 65,535 characters");
  }
  extra.strings[index] = value;
  // The index is recorded as text so that content() knows Title or Effect was set and does not
  // fill in its default.
  setStrings << QString::number(index);
}

void PackJob::addItem(const fs::path& file) { items.push_back({defaultItem(), file, Compression::Auto, {}}); }
void PackJob::addMask(const fs::path& file) { masks.push_back({MaskEntry{}, file, Compression::Auto, {}}); }
void PackJob::addMelody(const fs::path& file) { melodies.push_back({MelodyEntry{}, file, Compression::Auto, {}}); }

void PackJob::setItemField(const QString& name, const QJsonValue& v) {
  setEntryField(last(items, "item"), itemFields(), name, v, "item", items.size() - 1);
}
void PackJob::setMaskField(const QString& name, const QJsonValue& v) {
  setEntryField(last(masks, "mask"), maskFields(), name, v, "mask", masks.size() - 1);
}
void PackJob::setMelodyField(const QString& name, const QJsonValue& v) {
  setEntryField(last(melodies, "music file"), melodyFields(), name, v, "melody", melodies.size() - 1);
}
static void requireFile(const fs::path& p, const char* what) {
  if (!fs::is_regular_file(p)) bad(QString("%1 %2 is not a readable file").arg(what, QString::fromStdString(p.string())));
}

static void checkExt(const std::string& ext, const fs::path& file) {
  // The limit counts the dot: ".jpeg" has 5 characters and passes, while ".mpeg4" has 6 and fails
  // unless a shorter Ext is set.
  if (ext.size() > 5)
    bad("the extension of " + QString::fromStdString(file.string()) + " is longer than 5 characters; set Ext");
}

// An item or melody: its extension (given, or the file's) decides the kind and
// whether it is worth compressing.
template <class Packed, class Request>
Packed packedByExtension(const Request& request, const char* what) {
  requireFile(request.file, what);
  Packed packed{request.entry, {request.file, {}}, Storage::Plain};
  // An explicitly set Ext overrides the file's extension, and storage is then chosen from that
  // final Ext.
  if (!request.setFields.contains("Ext")) packed.entry.Ext = extensionOf(request.file);
  checkExt(packed.entry.Ext, request.file);
  packed.storage = storageFor(request.compression, packed.entry.Ext);
  return packed;
}

payload::SaverContent PackJob::content() const {
  payload::SaverContent c;
  c.header = header;
  c.extra = extra;
  // With no Title given, the title is the output file's name without its extension; with no output
  // either, Title stays as it is in extra.
  if (!setStrings.contains(QString::number(std::size_t(ExtraString::Title))) && output)
    c.extra[ExtraString::Title] = toPayloadText(QString::fromStdString(output->stem().string()));
  // With no Effect given, every effect from 1 to 116 is enabled, one byte each, in ascending
  // order.
  if (!setStrings.contains(QString::number(std::size_t(ExtraString::Effect))))
    for (int e = 1; e <= 116; ++e) c.extra[ExtraString::Effect].push_back(char(e));

  for (const auto& [path, target, what] :
       {std::tuple{flashControl, &c.flashControl, "Flash control"}, std::tuple{banner, &c.banner, "banner"},
        std::tuple{preview, &c.preview, "preview"}}) {
    if (path.empty()) continue;
    requireFile(path, what);
    target->file = path;
  }

  // Masks are built before items so that each item's MaskIndex can be checked against the final
  // mask count; with 2 masks, MaskIndex 1 is accepted and 2 is rejected.
  for (const auto& request : masks) {
    requireFile(request.file, "mask");
    payload::PackedMask m{request.entry, {request.file, {}}, storageFor(request.compression, extensionOf(request.file))};
    if (!request.setFields.contains("Kind")) m.entry.Kind = maskKindFor(request.file);
    c.masks.push_back(std::move(m));
  }
  for (const auto& request : items) {
    auto item = packedByExtension<payload::PackedItem>(request, "item");
    if (item.entry.MaskIndex >= std::int32_t(c.masks.size()))
      bad(QString("item %1 uses mask %2, but there are %3 masks")
              .arg(QString::fromStdString(request.file.string()))
              .arg(item.entry.MaskIndex)
              .arg(c.masks.size()));
    c.items.push_back(std::move(item));
  }
  for (const auto& request : melodies) {
    c.melodies.push_back(packedByExtension<payload::PackedMelody>(request, "music file"));
  }
  if (!background.empty()) {
    requireFile(background, "background picture");
    c.backPicture.file = background;
    // An empty BackPictureExt is filled from the file, so a value that was set wins; the length
    // check applies either way.
    if (c.header.BackPictureExt.empty()) c.header.BackPictureExt = extensionOf(background);
    checkExt(c.header.BackPictureExt, background);
  }
  return c;
}

void PackJob::fillPreview(payload::SaverContent& c) const {
  // A preview file that was given has already been placed in c.preview by content(); this only
  // makes one when none was given.
  if (preview.empty()) {
    const auto firstPicture = std::find_if(c.items.begin(), c.items.end(), [](const payload::PackedItem& i) {
      return itemKindOf(i.entry.Ext) == ItemKind::Picture;
    });
    // With no picture item, the preview bytes are left unchanged.
    if (firstPicture != c.items.end())
      c.preview.bytes = makePreviewBmp(firstPicture->data.file, firstPicture->entry.Ext);
  }
}

}  // namespace lantern::pack
