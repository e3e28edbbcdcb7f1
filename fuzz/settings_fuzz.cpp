// The settings file reader: the input is a settings.json, read the way the
// saver's start-up reads it (the stored values over the payload's defaults,
// then the panel's controls), and then written back once, which reads the
// file again and keeps its other keys. A value of the wrong type may fail
// the read (WrongValueType); nothing else may.
#include <cstdint>
#include <filesystem>

#include "FuzzFile.h"
#include "payload/Records.h"
#include "settings/JsonSettingsStore.h"
#include "settings/SettingsKey.h"
#include "settings/SettingsRead.h"

using namespace lantern;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ::unsetenv("LANTERNSLIDE_TRACE");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace fs = std::filesystem;
  const fs::path folder = fuzz::scratchDir() + "settings";
  std::error_code ec;
  fs::remove_all(folder, ec);  // a write may have moved a damaged file aside
  fs::create_directory(folder, ec);
  (void)fuzz::writeInput("settings/settings.json", data, size);

  settings::JsonSettingsStore store(folder);
  payload::PayloadHeader header;
  payload::TSCVarSizeInfo extra;
  extra[payload::ExtraString::Title] = "Fuzz";
  extra[payload::ExtraString::Effect] = "\x01\x02\x03";
  try {
    const settings::SettingsReadOutcome read = settings::readSettings(store, header, extra, payload::ReadMode::Saver);
    (void)read;
  } catch (const settings::WrongValueType&) {
  }
  (void)store.readKey(settings::kProductKey);
  store.setLockTimeoutMs(0);
  (void)store.writeKey(settings::settingsKeyFor("Fuzz"),
                       {{"Seconds", std::int32_t(7)}, {"Effect", std::string("\x05")}});
  return 0;
}
