/*
 * Builds the text shown to the user about a damaged store file, adding where it will be kept only
 * when the next save moves it aside.
 */
#include "settings/SettingsStore.h"

namespace lantern::settings {

std::string damagedFileMessage(const DamagedFile& damage) {
  std::string text = "The settings file " + damage.path + " could not be used (" + damage.reason +
                     "), so the saver's own defaults apply.";
  if (damage.keptOnSave)
    text += " It will be kept beside the new file as " + damage.path +
            ".corrupt-<date-time> when the settings are saved.";
  return text;
}

}  // namespace lantern::settings
