/*
 * Turns a repaint record into one line of text: the frame number (or final for frame 0), the
 * picture source's name, and the source and destination rectangles as comma-separated edges.
 */
#include "trans/RepaintLog.h"

#include <sstream>

namespace lantern::trans {
namespace {

const char* sourceName(PictureSource s) {
  switch (s) {
    case PictureSource::Old: return "OLD";
    case PictureSource::Work: return "WORK";
    // New, and any value outside the enumerators, falls through to NEW.
    case PictureSource::New: break;
  }
  return "NEW";
}

}  // namespace

std::string formatRepaint(const RepaintRecord& r) {
  const Rect& s = r.sourceRect;
  const Rect& d = r.destRect;
  std::ostringstream out;
  out << "frame ";
  if (r.frame == 0)
    out << "final";
  else
    out << r.frame;
  out << ' ' << sourceName(r.source) << ' ' << s.left << ',' << s.top << ',' << s.right << ','
      << s.bottom << " -> " << d.left << ',' << d.top << ',' << d.right << ',' << d.bottom;
  return out.str();
}

}  // namespace lantern::trans
