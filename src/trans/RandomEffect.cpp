#include "trans/RandomEffect.h"

#include <climits>

namespace lantern::trans {

int RandomEffect(std::string_view selection, Random& random) {
  if (selection.empty()) return 0;
  // A selection holds at most one byte per effect; a damaged longer one is
  // drawn from over its first INT_MAX bytes.
  const int count = selection.size() > std::size_t(INT_MAX) ? INT_MAX : int(selection.size());
  return static_cast<unsigned char>(selection[std::size_t(random.below(count))]);
}

}  // namespace lantern::trans
