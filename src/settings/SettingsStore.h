#pragma once
// Typed values under key paths, like a registry. The program uses the JSON
// file backend (JsonSettingsStore.h); tests may use MemorySettingsStore.
#include <optional>
#include <string>
#include <string_view>

#include "settings/StoreValue.h"

namespace lantern::settings {

struct StoreWriteResult {
  bool ok = false;
  std::string error;            // why nothing was written, when !ok
  std::string keptDamagedFile;  // where an unreadable old file was moved, if any
};

// A store file that a read could not use as a whole.
struct DamagedFile {
  std::string path;
  std::string reason;
  // A damaged file is moved aside by the next write; one that cannot be read
  // at all (permissions, a folder in its place) stops writes instead.
  bool keptOnSave = false;
};

// A few sentences for the user about a damaged store file.
[[nodiscard]] std::string damagedFileMessage(const DamagedFile& damage);

class SettingsStore {
 public:
  virtual ~SettingsStore() = default;

  // The values under `key`; nullopt when the key does not exist (or nothing
  // can be read at all). Never creates anything.
  [[nodiscard]] virtual std::optional<KeyValues> readKey(std::string_view key) = 0;

  // Creates `key` when missing and sets `values` in it, all of them or none.
  // Other keys and other values of `key` are kept.
  virtual StoreWriteResult writeKey(std::string_view key, const NamedValues& values) = 0;

  // What the last read found wrong with the store as a whole, if anything.
  [[nodiscard]] virtual std::optional<DamagedFile> damage() const { return std::nullopt; }
};

// A store in memory, for tests and tools.
class MemorySettingsStore final : public SettingsStore {
 public:
  std::optional<KeyValues> readKey(std::string_view key) override {
    auto it = keys.find(std::string(key));
    if (it == keys.end()) return std::nullopt;
    return it->second;
  }
  StoreWriteResult writeKey(std::string_view key, const NamedValues& values) override {
    KeyValues& k = keys[std::string(key)];
    for (const auto& [name, value] : values) k[name] = value;
    return {true, {}, {}};
  }

  std::map<std::string, KeyValues> keys;
};

}  // namespace lantern::settings
