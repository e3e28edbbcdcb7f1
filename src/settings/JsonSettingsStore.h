#pragma once
// The settings store on Linux: one JSON file, settings.json, in the user's
// configuration folder. The file is one object: "savers" holds each saver's
// values by its title, "desktop" the desktop's wallpaper values, "keys" any
// other key by its path. Each key is an object of values: a JSON integer is a
// 32-bit integer value, a JSON string a text value (each byte one code point
// 0..255), a list of numbers 0..255 a text of those bytes (how the effect
// selection is written), anything else a value of another type. Files that
// kept every key path in the top object (earlier versions) are read as well;
// the next write puts their keys in their places.
//
// Writing is a read-modify-write of the whole file under a lock file, and the
// new file replaces the old one in a single rename, so a crash or a full disk
// mid-write leaves the previous file intact and two programs writing at once
// never mix their files. A file that cannot be parsed counts as holding no
// values; the next write moves it aside as settings.json.corrupt-<time> rather
// than dropping it.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "settings/SettingsStore.h"

namespace lantern::settings {

class JsonSettingsStore final : public SettingsStore {
 public:
  // The folder is created (mode 0700) when the first write needs it.
  explicit JsonSettingsStore(std::filesystem::path folder);

  // $XDG_CONFIG_HOME/lanternslide when that variable holds an absolute path,
  // else ~/.config/lanternslide.
  [[nodiscard]] static std::filesystem::path defaultFolder();

  [[nodiscard]] std::filesystem::path filePath() const;

  std::optional<KeyValues> readKey(std::string_view key) override;
  StoreWriteResult writeKey(std::string_view key, const NamedValues& values) override;

  // Set by a read that found the file unusable; that read answered "no key".
  [[nodiscard]] std::optional<DamagedFile> damage() const override { return damage_; }

  // Runs after the new contents are written and before they replace the old
  // file; throwing from it abandons the write. For tests of interrupted writes.
  void setBeforeReplaceHook(std::function<void()> hook) { beforeReplace_ = std::move(hook); }

  // How long a write waits for another program's lock before giving up.
  void setLockTimeoutMs(int ms) { lockTimeoutMs_ = ms; }

 private:
  std::filesystem::path folder_;
  std::optional<DamagedFile> damage_;
  std::function<void()> beforeReplace_;
  int lockTimeoutMs_ = 10000;
};

// The largest settings file that is read; a bigger one counts as damaged.
inline constexpr std::int64_t kMaxSettingsFileBytes = 4 << 20;

}  // namespace lantern::settings
