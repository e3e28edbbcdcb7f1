#pragma once
// The configuration panel's decisions that need no widget: its height, the
// Sound tab's layout and the completion of the author's web address.
#include <string>
#include <string_view>

namespace lantern::app {

inline constexpr int kPanelWidth = 505;
inline constexpr int kBannerStripHeight = 69;   // BannerPlaceHolderPanel
inline constexpr int kControlsHeight = 297;     // ConfigControlsPanel after the layout

// The client height of the panel: the controls, below the banner strip when
// the saver has a banner (505 x 366), alone otherwise (505 x 297).
[[nodiscard]] constexpr int panelHeight(int bannerSize) {
  return bannerSize > 0 ? kBannerStripHeight + kControlsHeight : kControlsHeight;
}

// The Sound tab follows the melodies: no melody, no tab; one melody, only
// Mute and Repeat (the Playlist group then ends 10 pixels below Repeat).
struct SoundTabLayout {
  bool shown = true;
  bool playlistOptions = true;  // cbShuffle and cbPlayOneRandom
  int playlistHeight = 93;      // GroupBox1
};
[[nodiscard]] SoundTabLayout soundTabLayout(int melodyCount);

}  // namespace lantern::app
