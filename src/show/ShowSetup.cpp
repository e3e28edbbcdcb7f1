/*
 * Copies a read payload's background header fields, intro flag and directories into the show's
 * setup, with a file handle over the payload's temporary directory.
 */
#include "show/ShowSetup.h"

namespace lantern {

BackgroundLook backgroundLookOf(const payload::PayloadHeader& h) {
  return {h.BackColor1,       h.BackColor2,      h.BackStyle,  h.BackPictureMode,
          h.RandomBackColors, h.RandomBackStyle, h.BackPerItem};
}

ShowSetup showSetupOf(const payload::Payload& p, settings::SaverSettings settings) {
  return {std::move(settings), backgroundLookOf(p.header), p.header.IntroItem, p.items, p.masks,
          p.melodies, payload::PayloadFiles(p, p.tempDir)};
}

}  // namespace lantern
