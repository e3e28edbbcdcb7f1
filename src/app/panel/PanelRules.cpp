#include "app/panel/PanelRules.h"

namespace lantern::app {
namespace {

constexpr int kLoopCheckBottom = 20 + 17;  // cbLoop: top 20, 17 high

}  // namespace

// Zero melodies hide the tab; one gives height 47 without playlist options; more keep the
// defaults.
SoundTabLayout soundTabLayout(int melodyCount) {
  SoundTabLayout layout;
  layout.shown = melodyCount > 0;
  if (melodyCount == 1) {
    layout.playlistOptions = false;
    layout.playlistHeight = kLoopCheckBottom + 10;
  }
  return layout;
}


}  // namespace lantern::app
