#pragma once
// The music playlist's choice of the next melody: in stored order, once or
// looping, or shuffled in cycles drawn from the end of ShuffleOrder. Pure
// decisions over the playlist state with the random generator passed in.
#include <vector>

#include "core/Random.h"

namespace lantern::media {

struct PlaylistSettings {
  int melodyCount = 0;
  bool loop = false;
  bool shuffle = false;  // ShuffleMelody
  bool mute = false;
};

struct PlaylistState {
  int currentMelody = 0;          // playing or chosen last; -1: none
  std::vector<int> shuffleOrder;  // not yet played in this cycle; taken from the end
  bool playlistDone = false;      // shuffled once through without Loop
};

// Sets state.currentMelody to the melody that follows. A value outside
// 0 .. melodyCount-1 means that nothing plays.
void chooseNextMelody(PlaylistState& state, const PlaylistSettings& settings, Random& rng);

[[nodiscard]] constexpr bool isMelody(int index, int melodyCount) {
  return index >= 0 && index < melodyCount;
}

}  // namespace lantern::media
