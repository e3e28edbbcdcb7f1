/*
 * Advances the playlist either in order, wrapping to 0 only with loop, or by popping from a
 * shuffled permutation.
 */
#include "media/Playlist.h"

#include <numeric>
#include <utility>

namespace lantern::media {

void chooseNextMelody(PlaylistState& state, const PlaylistSettings& settings, Random& rng) {
  const int n = settings.melodyCount;
  if (!settings.shuffle) {
    ++state.currentMelody;
    if (state.currentMelody >= n && settings.loop) state.currentMelody = 0;
    return;
  }
  std::vector<int>& order = state.shuffleOrder;
  // A new cycle is built only while playlistDone is unset. That is before the first cycle, or
  // after an emptied one when looping. Each position swaps with a random one.
  if (order.empty() && !state.playlistDone && n > 0) {
    order.resize(std::size_t(n));
    std::iota(order.begin(), order.end(), 0);
    for (int j = 0; j < n; ++j) std::swap(order[std::size_t(j)], order[std::size_t(rng.below(n))]);
  }
  if (order.empty()) {
    state.currentMelody = -1;
    return;
  }
  state.currentMelody = order.back();
  order.pop_back();
  if (order.empty() && !settings.loop) state.playlistDone = true;
}

}  // namespace lantern::media
