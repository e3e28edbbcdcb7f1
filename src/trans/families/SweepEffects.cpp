// Sweeps, effects 101..102: a block an eighth of the screen in each direction
// runs along a rectangular spiral and reveals the new picture wherever it is
// drawn; 101 winds outward from the centre, 102 inward from the edges.
#include <algorithm>
#include <array>
#include <cmath>

#include "core/Rounding.h"
#include "trans/EffectFamilies.h"

namespace lantern::trans {
namespace {

struct Spiral {
  int x = 0, y = 0;    // the block's top-left corner
  int vx = 0, vy = 0;  // its velocity
  int left = 0, top = 0, right = 0, bottom = 0;
};

struct SweepRow {
  // +1: each lap moves the bounds one block inward; -1: outward.
  int lapSign;
  // Start position and bounds for a w x h screen and bw x bh blocks.
  Spiral (*start)(int w, int h, int bw, int bh);
  bool (*finished)(const Spiral&);
};

const std::array<SweepRow, 2> kSweeps = {{
    // 101 Sweep From Inside Out: from the block left of and above the centre
    // until the block reaches the top-left corner.
    {-1,
     [](int w, int h, int bw, int bh) {
       Spiral s;
       s.left = w / 2 - bw;
       s.top = h / 2 - bh;
       s.right = w / 2;
       s.bottom = h / 2;
       s.x = s.left;
       s.y = s.top;
       return s;
     },
     [](const Spiral& s) { return s.x <= 0 && s.y <= 0; }},
    // 102 Sweep From Outside In: from the top-left corner until the bounds
    // cross in the centre.
    {+1,
     [](int w, int h, int bw, int bh) {
       Spiral s;
       s.left = -1;
       s.top = -1;
       s.right = w - bw + 1;
       s.bottom = h - bh + 1;
       return s;
     },
     [](const Spiral& s) { return s.right < s.left || s.bottom < s.top; }},
}};

// Moves the block one step and turns it clockwise at a bound; only the first
// turn that applies is taken.
void advance(Spiral& s, int lapSign, int bw, int bh) {
  s.x += s.vx;
  s.y += s.vy;
  if (s.x >= s.right && s.vx > 0) {
    s.top += lapSign * bh;
    s.x = s.right;
    s.vy = s.vx;
    s.vx = 0;
  } else if (s.y >= s.bottom && s.vy > 0) {
    s.right -= lapSign * bw;
    s.y = s.bottom;
    s.vx = -s.vy;
    s.vy = 0;
  } else if (s.x <= s.left && s.vx < 0) {
    s.bottom -= lapSign * bh;
    s.x = s.left;
    s.vy = s.vx;
    s.vx = 0;
  } else if (s.y <= s.top && s.vy < 0) {
    s.left += lapSign * bw;
    s.y = s.top;
    s.vx = -s.vy;
    s.vy = 0;
  }
}

}  // namespace

void RunSweepEffect(EffectContext& ctx, int subNumber) {
  if (subNumber < 1 || subNumber > int(kSweeps.size())) return;
  const SweepRow& row = kSweeps[std::size_t(subNumber - 1)];
  const int w = ctx.width(), h = ctx.height();
  if (w <= 0 || h <= 0) return;
  const int n = std::max(ctx.frameCount(), 1);
  const int bw = ceilInt(w / 8.0), bh = ceilInt(h / 8.0);
  // The block moves H / (N / 4) pixels a frame, at least one.
  const int v = std::max(1, ceilInt(h / (n / 4.0)));
  Spiral s = row.start(w, h, bw, bh);
  s.vx = v;
  // At most 4 x N + 1 frames: with few frames the block jumps whole screen
  // heights and the cap ends the spiral before it finishes.
  const long long cap = 4LL * n;
  long long i = 0;
  bool finished = false;
  ctx.runFramesWaitingAfterEach(
      [&] { return !finished && i <= cap; },
      [&] {
        Rect block{std::max(s.x, 0), std::max(s.y, 0), std::min(s.x + bw, w),
                   std::min(s.y + bh, h)};
        // On screens a few pixels wide the block can lie wholly off the screen;
        // the repaint then gets the empty rectangle, never an inverted one.
        if (block.left > block.right || block.top > block.bottom) block = Rect{};
        ctx.paintRect(PictureSource::New, block);
        advance(s, row.lapSign, bw, bh);
        finished = row.finished(s);
        ++i;
      });
}

}  // namespace lantern::trans
