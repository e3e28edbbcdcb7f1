#include "show/JpegCoefficients.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// After jpeglib.h, which it needs.
#include <jerror.h>

#include "core/LargeBlock.h"

namespace lantern {

CoefficientsKept coefficientsKept(int scaledSize) {
  CoefficientsKept k;
  if (scaledSize != 1 && scaledSize != 2) {
    for (int i = 0; i < 64; ++i) k.at[std::size_t(i)] = std::uint8_t(i);
    return k;
  }
  k.count = 0;
  k.dropped = ~std::uint64_t(0);
  for (int row = 0; row < scaledSize; ++row)
    for (int col = 0; col < scaledSize; ++col) {
      const int i = row * DCTSIZE + col;
      k.at[std::size_t(k.count++)] = std::uint8_t(i);
      k.dropped &= ~(std::uint64_t(1) << i);
    }
  return k;
}

struct JpegCoefficients::Store {
  // One array of blocks, as libjpeg's manager keeps it in memory.
  struct Array {
    JBLOCKARRAY rows = nullptr;  // a pointer to each row of blocks: its own, or the spare (or the window's)
    void* blocks = nullptr;      // the mapped room: every row's own and then the spare row, or what is kept
    JBLOCKROW spare = nullptr;
    std::size_t bytes = 0;
    JDIMENSION blocksPerRow = 0, rowCount = 0;
    JDIMENSION firstUnwritten = 0;  // every row above it has been written
    int component = 0;              // the order it was asked for in
    // An array kept in part (its component scaled down): the kept
    // coefficients of every block in `values`, a bit for each other one
    // that is non-zero in `nonZero`, and whole blocks only in the window
    // of the rows handed out last.
    CoefficientsKept kept;
    std::uint64_t* nonZero = nullptr;
    JCOEF* values = nullptr;
    JBLOCKROW window = nullptr;
    JDIMENSION maxAccess = 0, windowStart = 0, windowCount = 0;
    bool windowWritable = false;
    int pool = 0;
    bool preZero = false;
    bool inUse = false;
  };
  std::array<Array, 16> arrays;  // a decoder asks for one per component
  int requested = 0;
  std::size_t mappedBytes = 0;
  void (*realize)(j_common_ptr) = nullptr;
  void (*freePool)(j_common_ptr, int) = nullptr;
  void (*selfDestruct)(j_common_ptr) = nullptr;

  // Unmaps the arrays of the pool (any pool: -1) and forgets them.
  void release(int pool) noexcept {
    for (Array& a : arrays) {
      if (!a.inUse || (pool >= 0 && a.pool != pool)) continue;
      unmapZeroedBlock(a.blocks, a.bytes);
      mappedBytes -= a.blocks ? a.bytes : 0;
      a = {};
    }
  }
};

namespace {

using Store = JpegCoefficients::Store;
using Array = Store::Array;

Store& storeOf(j_common_ptr cinfo) { return *static_cast<Store*>(cinfo->client_data); }

// What a jvirt_barray_ptr points to, for libjpeg an opaque handle.
jvirt_barray_ptr handleOf(Array& a) { return reinterpret_cast<jvirt_barray_ptr>(&a); }
Array& arrayOf(jvirt_barray_ptr p) { return *reinterpret_cast<Array*>(p); }

// A bit for each non-zero coefficient of the block.
std::uint64_t nonZeroBits(const JCOEF* c) {
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  std::uint64_t bits = 0;
  for (int i = 0; i < 64; i += 16) {
    const __m128i lo = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(c + i)), zero);
    const __m128i hi = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(c + i + 8)), zero);
    const auto isZero = unsigned(_mm_movemask_epi8(_mm_packs_epi16(lo, hi)));
    bits |= std::uint64_t(~isZero & 0xFFFFu) << i;
  }
  return bits;
#else
  std::uint64_t bits = 0;
  for (int i = 0; i < 64; ++i) bits |= std::uint64_t(c[i] != 0) << i;
  return bits;
#endif
}

// Keeps what the window's rows hold: writing only what changed, so that
// pages of rows all zeros are never touched.
void storeWindow(Array& a) {
  const std::size_t n = a.kept.count;
  for (JDIMENSION r = 0; r < a.windowCount; ++r) {
    const std::size_t first = std::size_t(a.windowStart + r) * a.blocksPerRow;
    const JBLOCKROW row = a.window + std::size_t(r) * a.blocksPerRow;
    for (std::size_t b = 0; b < a.blocksPerRow; ++b) {
      const JCOEF* c = row[b];
      JCOEF* kept = a.values + (first + b) * n;
      for (std::size_t k = 0; k < n; ++k)
        if (kept[k] != c[a.kept.at[k]]) kept[k] = c[a.kept.at[k]];
      const std::uint64_t bits = nonZeroBits(c) & a.kept.dropped;
      if (a.nonZero[first + b] != bits) a.nonZero[first + b] = bits;
    }
  }
}

// Fills the window with rows [start, start + count) as whole blocks. For
// writing, a coefficient not kept but non-zero reads 1 (what a refining
// scan asks is whether it is non-zero); for the inverse transform, 0.
// Rows from `unwritten` on were never written: zeros.
void loadWindow(Array& a, JDIMENSION start, JDIMENSION count, bool writable, JDIMENSION unwritten) {
  const std::size_t n = a.kept.count;
  std::memset(static_cast<void*>(a.window), 0, std::size_t(count) * a.blocksPerRow * sizeof(JBLOCK));
  const JDIMENSION written = unwritten > start ? std::min(count, unwritten - start) : 0;
  for (JDIMENSION r = 0; r < written; ++r) {
    const std::size_t first = std::size_t(start + r) * a.blocksPerRow;
    const JBLOCKROW row = a.window + std::size_t(r) * a.blocksPerRow;
    for (std::size_t b = 0; b < a.blocksPerRow; ++b) {
      JCOEF* c = row[b];
      const JCOEF* kept = a.values + (first + b) * n;
      for (std::size_t k = 0; k < n; ++k) c[a.kept.at[k]] = kept[k];
      if (!writable) continue;
      for (std::uint64_t bits = a.nonZero[first + b]; bits; bits &= bits - 1) c[__builtin_ctzll(bits)] = 1;
    }
  }
  a.windowStart = start;
  a.windowCount = count;
  a.windowWritable = writable;
}

extern "C" jvirt_barray_ptr onRequestBlocks(j_common_ptr cinfo, int pool, boolean preZero, JDIMENSION blocksPerRow,
                                            JDIMENSION rowCount, JDIMENSION maxAccess) {
  if (pool != JPOOL_IMAGE && pool != JPOOL_PERMANENT) ERREXIT1(cinfo, JERR_BAD_POOL_ID, pool);
  Store& store = storeOf(cinfo);
  for (Array& a : store.arrays) {
    if (a.inUse) continue;
    a = {};
    a.inUse = true;
    a.pool = pool;
    a.preZero = preZero;
    a.blocksPerRow = blocksPerRow;
    a.rowCount = rowCount;
    a.maxAccess = std::min(std::max<JDIMENSION>(maxAccess, 1), std::max<JDIMENSION>(rowCount, 1));
    a.component = store.requested++;
    return handleOf(a);
  }
  ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 7);
  return nullptr;
}

// What the array of a component scaled down keeps: a decoder asks for one
// array per component, in their order, each of at least the component's
// blocks.
CoefficientsKept keptFor(j_common_ptr cinfo, const Array& a, int arrays) {
  if (!cinfo->is_decompressor) return coefficientsKept(DCTSIZE);
  const auto& d = *reinterpret_cast<j_decompress_ptr>(cinfo);
  if (arrays != d.num_components || a.component >= d.num_components) return coefficientsKept(DCTSIZE);
  const jpeg_component_info& c = d.comp_info[a.component];
  if (a.blocksPerRow < c.width_in_blocks || a.rowCount < c.height_in_blocks || !a.preZero)
    return coefficientsKept(DCTSIZE);
  return coefficientsKept(c.DCT_scaled_size);
}

extern "C" void onRealize(j_common_ptr cinfo) {
  Store& store = storeOf(cinfo);
  store.realize(cinfo);  // libjpeg's own arrays of samples
  int arrays = 0;
  for (const Array& a : store.arrays) arrays += a.inUse ? 1 : 0;
  for (Array& a : store.arrays) {
    if (!a.inUse || a.rows) continue;
    a.kept = keptFor(cinfo, a, arrays);
    const std::size_t blocks = std::size_t(a.blocksPerRow) * a.rowCount;
    if (a.rowCount && blocks / a.rowCount != a.blocksPerRow) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 8);
    const std::size_t perBlock = a.kept.whole() ? sizeof(JBLOCK) : sizeof(std::uint64_t) + a.kept.count * sizeof(JCOEF);
    // Whole blocks: a spare row of zeros after the rows.
    const std::size_t room = a.kept.whole() ? blocks + a.blocksPerRow : blocks;
    const std::size_t bytes = room * perBlock;
    if (bytes / perBlock != room) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 8);
    if (cinfo->mem->max_memory_to_use > 0 && store.mappedBytes + bytes > std::size_t(cinfo->mem->max_memory_to_use))
      ERREXIT(cinfo, JERR_NO_BACKING_STORE);  // what libjpeg's manager does then
    const JDIMENSION pointers = a.kept.whole() ? a.rowCount : a.maxAccess;
    a.rows = static_cast<JBLOCKARRAY>(
        (*cinfo->mem->alloc_large)(cinfo, a.pool, std::max<std::size_t>(pointers, 1) * sizeof(JBLOCKROW)));
    if (!a.kept.whole())
      a.window = static_cast<JBLOCKROW>(
          (*cinfo->mem->alloc_large)(cinfo, a.pool, std::size_t(a.maxAccess) * a.blocksPerRow * sizeof(JBLOCK)));
    a.blocks = mapZeroedBlock(bytes);
    if (!a.blocks) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 9);
    a.bytes = bytes;
    store.mappedBytes += bytes;
    if (a.kept.whole()) {
      a.spare = static_cast<JBLOCKROW>(a.blocks) + blocks;
      std::fill_n(a.rows, a.rowCount, a.spare);
    } else {
      a.nonZero = static_cast<std::uint64_t*>(a.blocks);
      a.values = reinterpret_cast<JCOEF*>(a.nonZero + blocks);
      for (JDIMENSION r = 0; r < a.maxAccess; ++r) a.rows[r] = a.window + std::size_t(r) * a.blocksPerRow;
    }
  }
}

// As libjpeg's manager: rows are written in order from the top; reading a
// row not yet written reads zeros if the array was asked for cleared, and
// is an error otherwise. Rows are handed out for writing in their own room,
// and for reading from there when all of it was touched; a row not touched
// whole is read from the spare row of zeros instead, so that reading it
// costs no memory (a file whose scans stop short of what its header
// claims). A decoder writes rows whole (the first scan gives every block
// its first coefficient); only the row where a damaged file's data stops
// may be written in part, and then it may read as zeros too. An array kept
// in part hands out its window instead, after keeping what the window held
// for writing: no more rows at once than asked for when it was made.
extern "C" JBLOCKARRAY onAccessBlocks(j_common_ptr cinfo, jvirt_barray_ptr handle, JDIMENSION startRow,
                                      JDIMENSION rowCount, boolean writable) {
  Array& a = arrayOf(handle);
  const JDIMENSION endRow = startRow + rowCount;
  if (!a.rows || endRow < startRow || endRow > a.rowCount) ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
  if (!a.kept.whole() && rowCount > a.maxAccess) ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
  const JDIMENSION writtenBefore = a.firstUnwritten;
  if (a.firstUnwritten < endRow) {
    if (a.firstUnwritten < startRow && writable) ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
    if (!a.preZero && !writable) ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
    if (writable) a.firstUnwritten = endRow;
  }
  if (!a.kept.whole()) {
    if (a.windowWritable) storeWindow(a);
    loadWindow(a, startRow, rowCount, writable, writtenBefore);
    return a.rows;
  }
  const std::size_t rowBlocks = a.blocksPerRow;
  for (JDIMENSION r = startRow; r < endRow; ++r) {
    const JBLOCKROW own = static_cast<JBLOCKROW>(a.blocks) + rowBlocks * r;
    if (writable)
      a.rows[r] = own;
    else if (a.rows[r] == own && !wholeTouchedSinceMapped(own, rowBlocks * sizeof(JBLOCK)))
      a.rows[r] = a.spare;
  }
  return a.rows + startRow;
}

extern "C" void onFreePool(j_common_ptr cinfo, int pool) {
  Store& store = storeOf(cinfo);
  store.release(pool);
  store.freePool(cinfo, pool);
}

extern "C" void onSelfDestruct(j_common_ptr cinfo) {
  Store& store = storeOf(cinfo);
  store.release(-1);
  store.selfDestruct(cinfo);
}

}  // namespace

JpegCoefficients::JpegCoefficients() : store_(std::make_unique<Store>()) {}

JpegCoefficients::~JpegCoefficients() { store_->release(-1); }

void JpegCoefficients::attach(jpeg_decompress_struct& cinfo) {
  jpeg_memory_mgr& mem = *cinfo.mem;
  store_->realize = mem.realize_virt_arrays;
  store_->freePool = mem.free_pool;
  store_->selfDestruct = mem.self_destruct;
  cinfo.client_data = store_.get();
  mem.request_virt_barray = onRequestBlocks;
  mem.realize_virt_arrays = onRealize;
  mem.access_virt_barray = onAccessBlocks;
  mem.free_pool = onFreePool;
  mem.self_destruct = onSelfDestruct;
}

}  // namespace lantern
