#pragma once
// The state of a running show that the slideshow's steps share.
#include <vector>

namespace lantern {

struct ShowState {
  int nextItem = -1;            // the item the next step loads
  std::vector<int> mixedOrder;  // items left in the current mixed cycle; taken from the end
  int currentItem = 0;          // item of the last successful load, any kind
  int currentPicture = 0;       // picture item on the screen; -1 while Flash or video shows
  bool showDirect = false;      // the next load goes to the screen without a transition
  bool videoPlaying = false;
  bool flashPlaying = false;
};

}  // namespace lantern
