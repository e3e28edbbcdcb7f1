// Random pieces: the picture is cut into bands or grid cells, the pieces are
// shuffled in the first frame, and every frame reveals the next few of them.
#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "trans/EffectFamilies.h"
#include "trans/RegionReveal.h"

namespace lantern::trans {
namespace {

enum class Piece {
  RowBand,     // band e of n: (0, e H div n, W, (e + 1) H div n)
  ColumnBand,  // band e of n: (e W div n, 0, (e + 1) W div n, H)
  CellRect,    // cell (x, y) of a d grid: (x W div d, y H div d, (x + 1) W div d, (y + 1) H div d)
  CellEllipse  // the ellipse two cells wide and high centred on grid point (x W div d, y H div d)
};

struct PiecesMember {
  Piece piece;
  // n bands or a grid of d x d cells (d + 1 points a side) from N, W and H.
  int (*divisions)(int n, int w, int h);
  // Pieces per frame for that n or d.
  int (*perFrame)(int divisions);
};

int one(int) { return 1; }
int groupsOfFour(int d) { return std::max(1, (d / 4) * 4); }

// 96..100.
constexpr std::array<PiecesMember, 5> kMembers = {{
    // 96 "Random Horizontal Lines"
    {Piece::RowBand, [](int n, int, int h) { return std::min(n, h); }, one},
    // 97 "Random Vertical Lines"
    {Piece::ColumnBand, [](int n, int w, int) { return std::min(n, w); }, one},
    // 98 "Random Rectangles"
    {Piece::CellRect, [](int n, int, int h) { return std::min(n, h / 4); }, groupsOfFour},
    // 99 "Random Ellipses"
    {Piece::CellEllipse, [](int n, int, int h) { return std::min(n, h / 8); }, groupsOfFour},
    // 100 "Random Large Ellipses"
    {Piece::CellEllipse, [](int, int, int) { return 10; }, one},
}};

bool isGrid(Piece p) { return p == Piece::CellRect || p == Piece::CellEllipse; }

// A grid finer than this would hold more cells than any picture has rows to
// show them; it also bounds the list to 16 M entries.
constexpr int kMaxGrid = 4095;

// The pieces' divisions made usable: at least 1 (a picture under 4 or 8 rows
// would otherwise give a grid of 0 cells) and, for grids, at most kMaxGrid.
int usableDivisions(Piece piece, int divisions) {
  return std::clamp(divisions, 1, isGrid(piece) ? kMaxGrid : std::numeric_limits<int>::max());
}

// (a × b) div c, truncating toward zero, with the product in 64 bits.
int scaled(std::int64_t a, std::int64_t b, std::int64_t c) { return int(a * b / c); }

void addPiece(RegionBuilder& out, Piece piece, int index, int div, int w, int h) {
  switch (piece) {
    case Piece::RowBand:
      out.addRect({0, scaled(index, h, div), w, scaled(index + 1, h, div)});
      return;
    case Piece::ColumnBand:
      out.addRect({scaled(index, w, div), 0, scaled(index + 1, w, div), h});
      return;
    case Piece::CellRect:
    case Piece::CellEllipse: {
      // Cell (x, y) sits at list position x + (d + 1) y before the shuffle.
      const int x = index % (div + 1), y = index / (div + 1);
      if (piece == Piece::CellRect)
        out.addRect({scaled(x, w, div), scaled(y, h, div), scaled(x + 1, w, div),
                     scaled(y + 1, h, div)});
      else
        out.addEllipse({scaled(x - 1, w, div), scaled(y - 1, h, div), scaled(x + 1, w, div),
                        scaled(y + 1, h, div)});
      return;
    }
  }
}

// N³ as an exact 64-bit product (saturated beyond what 64 bits hold).
std::int64_t cube(int n) {
  if (n > 2097151) return std::numeric_limits<std::int64_t>::max();
  return std::int64_t(n) * n * n;
}

}  // namespace

void RunRandomPiecesEffect(EffectContext& ctx, int subNumber) {
  if (subNumber < 1 || subNumber > int(kMembers.size()) || ctx.frameCount() < 1) return;
  const PiecesMember& member = kMembers[std::size_t(subNumber - 1)];
  const int w = ctx.width(), h = ctx.height(), n = ctx.frameCount();
  const int div = usableDivisions(member.piece, member.divisions(n, w, h));
  const int perFrame = member.perFrame(div);
  const std::int64_t frameLimit = cube(n);

  std::vector<int> pieces;
  RegionReveal reveal(ctx, 3);  // a frame's cells meet a row about once or twice
  std::int64_t i = 0;
  bool ended = false;
  ctx.runFramesWaitingAfterEach(
      [&] { return !ended; },
      [&] {
        if (i == 0) {
          const std::size_t count =
              isGrid(member.piece) ? std::size_t(div + 1) * std::size_t(div + 1) : std::size_t(div);
          pieces.resize(count);
          for (std::size_t j = 0; j < count; ++j) pieces[j] = int(j);
          Random& random = ctx.random();
          for (std::size_t j = 0; j < count; ++j)
            std::swap(pieces[j], pieces[std::size_t(random.below(int(count)))]);
        }
        RegionBuilder& shapes = reveal.shapes();
        for (int k = 0; k < perFrame && !pieces.empty(); ++k) {
          addPiece(shapes, member.piece, pieces.back(), div, w, h);
          pieces.pop_back();
        }
        reveal.reveal();
        ++i;
        ended = pieces.empty() || i >= frameLimit;
        reveal.paint();
      });
}

}  // namespace lantern::trans
