#include "core/ColumnGather.h"

#include <algorithm>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace lantern {
namespace {

void gatherPlain(Pixel* out, const Pixel* in, const int* columns, int count) {
  for (int i = 0; i < count; ++i) out[i] = in[columns[i]];
}

#if defined(__x86_64__)
#define LS_HAS_GATHER_AVX512 1

// Lanes [0, n) of a vector of 16, n clamped to 0..16.
__attribute__((target("avx512f"))) inline __mmask16 firstLanes(int n) {
  n = std::clamp(n, 0, 16);
  return __mmask16((1u << n) - 1u);
}

// The 16 pixels from p onwards that lie before `end` source pixels from p
// (the others read as 0 and are never picked).
__attribute__((target("avx512f"))) inline __m512i sourceVector(const Pixel* p, int end) {
  return _mm512_maskz_loadu_epi32(firstLanes(end), p);
}

// A block of 16 output pixels (fewer at the row's end: lanes outside `lanes`
// are neither read from columns nor written). The source pixels from the
// block's first column on are loaded as 2 or 4 whole vectors when the
// block's columns lie within 32 or 64 of them, and picked out of those by a
// permute; a wider block gathers each pixel.
__attribute__((target("avx512f"))) inline void gatherBlock(Pixel* out, const Pixel* in, int inWidth,
                                                           const int* columns, __mmask16 lanes,
                                                           int last) {
  const int base = columns[0];
  const int span = columns[last] - base;
  const __m512i at = _mm512_maskz_loadu_epi32(lanes, columns);
  __m512i pixels;
  if (span < 64) {
    const Pixel* p = in + base;
    const int avail = inWidth - base;  // source pixels from p to the row's end
    const __m512i offset = _mm512_sub_epi32(at, _mm512_set1_epi32(base));
    // The permute picks by the low 5 bits of each offset.
    pixels = _mm512_permutex2var_epi32(sourceVector(p, avail), offset, sourceVector(p + 16, avail - 16));
    if (span >= 32) {
      const __m512i far = _mm512_permutex2var_epi32(sourceVector(p + 32, avail - 32), offset,
                                                    sourceVector(p + 48, avail - 48));
      pixels = _mm512_mask_blend_epi32(_mm512_cmpge_epi32_mask(offset, _mm512_set1_epi32(32)), pixels, far);
    }
  } else {
    pixels = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), lanes, at, in, int(sizeof(Pixel)));
  }
  _mm512_mask_storeu_epi32(out, lanes, pixels);
}

__attribute__((target("avx512f"))) void gatherAvx512(Pixel* out, const Pixel* in, int inWidth,
                                                     const int* columns, int count) {
  int i = 0;
  for (; i + 16 <= count; i += 16) gatherBlock(out + i, in, inWidth, columns + i, 0xFFFF, 15);
  if (i < count) gatherBlock(out + i, in, inWidth, columns + i, firstLanes(count - i), count - i - 1);
}

bool hasAvx512() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") != 0;
  }();
  return has;
}
#endif

}  // namespace

void gatherColumns(Pixel* out, const Pixel* in, int inWidth, const int* columns, int count,
                   GatherPath path) {
  if (count <= 0) return;
#ifdef LS_HAS_GATHER_AVX512
  if (path == GatherPath::Fast && hasAvx512()) {
    gatherAvx512(out, in, inWidth, columns, count);
    return;
  }
#else
  (void)inWidth;
#endif
  gatherPlain(out, in, columns, count);
}

}  // namespace lantern
