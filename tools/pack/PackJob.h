#pragma once
// What lanternslide-pack is asked to build, gathered from a JSON manifest and
// from command-line options (applied in the order given, so later ones win),
// then turned into the writer's SaverContent.
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <optional>
#include <vector>

#include "payload/SaverWriter.h"

namespace lantern::pack {

enum class Compression { Auto, Yes, No };

template <class Entry>
struct EntryRequest {
  Entry entry;
  std::filesystem::path file;
  Compression compression = Compression::Auto;
  QStringList setFields;  // names set explicitly (Ext, Kind are otherwise derived)
};

struct PackJob {
  std::optional<std::filesystem::path> engine;
  std::optional<std::filesystem::path> output;
  payload::PayloadHeader header = defaultHeader();
  payload::TSCVarSizeInfo extra;
  QStringList setStrings;  // names or indices given explicitly
  std::filesystem::path preview, banner, flashControl, background;
  std::vector<EntryRequest<payload::ItemEntry>> items;
  std::vector<EntryRequest<payload::MaskEntry>> masks;
  std::vector<EntryRequest<payload::MelodyEntry>> melodies;

  static payload::PayloadHeader defaultHeader();
  static payload::ItemEntry defaultItem();

  // Each throws std::runtime_error with a message for the user.
  void applyManifest(const std::filesystem::path& manifest);
  void applyManifest(const QJsonObject& m, const std::filesystem::path& baseDir);
  void setHeader(const QString& name, const QJsonValue& v);
  void setString(const QString& nameOrIndex, const QJsonValue& v);
  void addItem(const std::filesystem::path& file);
  void addMask(const std::filesystem::path& file);
  void addMelody(const std::filesystem::path& file);
  // Sets a field of the last item / mask / melody ("compress" included).
  void setItemField(const QString& name, const QJsonValue& v);
  void setMaskField(const QString& name, const QJsonValue& v);
  void setMelodyField(const QString& name, const QJsonValue& v);

  // Fills what was left to derive (titles, extensions, kinds) and checks
  // references; the preview is left to fillPreview.
  [[nodiscard]] payload::SaverContent content() const;
  // The preview, unless one was given: made from the first picture item.
  void fillPreview(payload::SaverContent& c) const;
};

}  // namespace lantern::pack
