/*
 * Turns one line of the helper's output into an event: a leading positive movie number and its
 * space are stripped, then the rest is matched against the event words, and unmatched lines stay
 * Kind::Other.
 */
#include "platform/FlashPlayerEvent.h"

#include <algorithm>
#include <charconv>

namespace lantern::platform {

FlashPlayerEvent parseFlashPlayerEvent(std::string_view line) {
  FlashPlayerEvent e;
  // The movie's number, when the line begins with one.
  int movie = 0;
  const auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), movie);
  // A number counts only when a space follows: "3 frame" gives movie 3, while "0 frame" or "12"
  // stay whole.
  if (ec == std::errc() && movie > 0 && end < line.data() + line.size() && *end == ' ') {
    e.movie = movie;
    line.remove_prefix(std::size_t(end - line.data()) + 1);
  }
  const auto is = [&](std::string_view word) {
    // Matches the word alone or followed by a space, so "loadedx" is not Loaded.
    return line == word || (line.starts_with(word) && line[word.size()] == ' ');
  };
  if (line == "playing 0") {
    e.kind = FlashPlayerEvent::Kind::Stopped;
  } else if (line == "playing 1") {
    e.kind = FlashPlayerEvent::Kind::Playing;
  } else if (is("loaded")) {
    e.kind = FlashPlayerEvent::Kind::Loaded;
  } else if (line == "frame") {
    e.kind = FlashPlayerEvent::Kind::Frame;
  } else if (is("error")) {
    e.kind = FlashPlayerEvent::Kind::Error;
    // A bare "error" leaves the text empty.
    e.text = std::string(line.substr(std::min(line.size(), std::string_view("error ").size())));
  }
  return e;
}

}  // namespace lantern::platform
