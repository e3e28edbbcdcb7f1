#include "show/JpegCoefficients.h"

#include <algorithm>
#include <array>
#include <cstddef>

// After jpeglib.h, which it needs.
#include <jerror.h>

#include "core/LargeBlock.h"

namespace lantern {

struct JpegCoefficients::Store {
  // One array of blocks, as libjpeg's manager keeps it in memory.
  struct Array {
    JBLOCKARRAY rows = nullptr;  // a pointer to each row of blocks: its own, or the spare
    void* blocks = nullptr;      // every row's own room, then the spare row
    JBLOCKROW spare = nullptr;
    std::size_t bytes = 0;
    JDIMENSION blocksPerRow = 0, rowCount = 0;
    JDIMENSION firstUnwritten = 0;  // every row above it has been written
    int pool = 0;
    bool preZero = false;
    bool inUse = false;
  };
  std::array<Array, 16> arrays;  // a decoder asks for one per component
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

Store& storeOf(j_common_ptr cinfo) { return *static_cast<Store*>(cinfo->client_data); }

// What a jvirt_barray_ptr points to, for libjpeg an opaque handle.
jvirt_barray_ptr handleOf(Store::Array& a) { return reinterpret_cast<jvirt_barray_ptr>(&a); }
Store::Array& arrayOf(jvirt_barray_ptr p) { return *reinterpret_cast<Store::Array*>(p); }

extern "C" jvirt_barray_ptr onRequestBlocks(j_common_ptr cinfo, int pool, boolean preZero, JDIMENSION blocksPerRow,
                                            JDIMENSION rowCount, JDIMENSION) {
  if (pool != JPOOL_IMAGE && pool != JPOOL_PERMANENT) ERREXIT1(cinfo, JERR_BAD_POOL_ID, pool);
  for (Store::Array& a : storeOf(cinfo).arrays) {
    if (a.inUse) continue;
    a = {};
    a.inUse = true;
    a.pool = pool;
    a.preZero = preZero;
    a.blocksPerRow = blocksPerRow;
    a.rowCount = rowCount;
    return handleOf(a);
  }
  ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 7);
  return nullptr;
}

extern "C" void onRealize(j_common_ptr cinfo) {
  Store& store = storeOf(cinfo);
  store.realize(cinfo);  // libjpeg's own arrays of samples
  for (Store::Array& a : store.arrays) {
    if (!a.inUse || a.rows) continue;
    const std::size_t rowBytes = std::size_t(a.blocksPerRow) * sizeof(JBLOCK);
    const std::size_t bytes = rowBytes * (std::size_t(a.rowCount) + 1);
    if (bytes / (std::size_t(a.rowCount) + 1) != rowBytes) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 8);
    if (cinfo->mem->max_memory_to_use > 0 && store.mappedBytes + bytes > std::size_t(cinfo->mem->max_memory_to_use))
      ERREXIT(cinfo, JERR_NO_BACKING_STORE);  // what libjpeg's manager does then
    a.rows = static_cast<JBLOCKARRAY>(
        (*cinfo->mem->alloc_large)(cinfo, a.pool, std::max<std::size_t>(a.rowCount, 1) * sizeof(JBLOCKROW)));
    a.blocks = mapZeroedBlock(bytes);
    if (!a.blocks) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 9);
    a.bytes = bytes;
    store.mappedBytes += bytes;
    a.spare = static_cast<JBLOCKROW>(a.blocks) + std::size_t(a.blocksPerRow) * a.rowCount;
    std::fill_n(a.rows, a.rowCount, a.spare);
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
// may be written in part, and then it may read as zeros too.
extern "C" JBLOCKARRAY onAccessBlocks(j_common_ptr cinfo, jvirt_barray_ptr handle, JDIMENSION startRow,
                                      JDIMENSION rowCount, boolean writable) {
  Store::Array& a = arrayOf(handle);
  const JDIMENSION endRow = startRow + rowCount;
  if (!a.rows || endRow < startRow || endRow > a.rowCount) ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
  if (a.firstUnwritten < endRow) {
    if (a.firstUnwritten < startRow && writable) ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
    if (!a.preZero && !writable) ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
    if (writable) a.firstUnwritten = endRow;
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
