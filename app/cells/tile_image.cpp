#include "app/cells/tile_image.h"

#include "framework/core/memory_hooks.h"
#include "platform/locks.h"

namespace {

// Freed tile stores wait here for the next tile of their depth. A stroke's
// transit tiles, and the paint tiles of a cleared or undone area, come and go
// by the hundred: taken from the heap each time, every one of them would
// fault fresh pages in (and the heap would give them back when they go).
// Kept at most kKeptBytes in all; last freed, first taken, while the cache
// still holds it.
class TileStorePool {
 public:
  static constexpr int64_t kKeptBytes = int64_t{64} << 20;

  // A store of this many bytes, null when none waits.
  void* Take(int32_t bytes) {
    const int32_t k = ClassOf(bytes);
    if (k < 0) return nullptr;
    plat::SrwLockGuard guard(lock_);
    FreeStore* store = heads_[k];
    if (store == nullptr) return nullptr;
    heads_[k] = store->next;
    kept_ -= bytes;
    return store;
  }

  void ReleaseAll() {
    plat::SrwLockGuard guard(lock_);
    for (FreeStore*& head : heads_) {
      while (head != nullptr) {
        FreeStore* next = head->next;
        MemFree(head);
        head = next;
      }
    }
    kept_ = 0;
  }

  // Keeps a heap store of this many bytes; false when it is not kept (the
  // caller frees it).
  bool Give(void* block, int32_t bytes) {
    const int32_t k = ClassOf(bytes);
    if (k < 0 || block == nullptr) return false;
    plat::SrwLockGuard guard(lock_);
    if (kept_ + bytes > kKeptBytes) return false;
    auto* store = static_cast<FreeStore*>(block);
    store->next = heads_[k];
    heads_[k] = store;
    kept_ += bytes;
    return true;
  }

 private:
  struct FreeStore {
    FreeStore* next;
  };
  // One list for each depth of 1, 2, 4 and 8 bytes a pixel.
  static int32_t ClassOf(int32_t bytes) {
    for (int32_t k = 0; k < 4; ++k)
      if (bytes == kTileArea << k) return k;
    return -1;
  }

  plat::SrwLock lock_;
  FreeStore* heads_[4] = {};
  int64_t kept_ = 0;
};

// Never destroyed: tiles freed by other statics' destructors at exit still
// find it.
TileStorePool& Pool() {
  static auto* pool = new TileStorePool;
  return *pool;
}

}  // namespace

void ReleaseKeptTileStores() { Pool().ReleaseAll(); }

CTileImage::CTileImage(int32_t bitsPerPixel) : CImageBase(0) {
  bits_per_pixel_ = bitsPerPixel;
  const int32_t bytes = kTileArea * (bitsPerPixel / 8);
  if (void* store = Pool().Take(bytes)) {
    // A pooled store is heap memory like Allocate's, freed by the base the same way.
    LendPixels(kTileSize, kTileSize, bitsPerPixel, store);
    ClearPixels();
  } else {
    Allocate(kTileSize, kTileSize);
  }
  row_bytes_ = GetRowBytes();
  row_stride_ = kTileSize;
}

CTileImage::~CTileImage() { GiveStoreToPool(); }

void CTileImage::FreePixels() {
  GiveStoreToPool();
  CImageBase::FreePixels();
}

void CTileImage::GiveStoreToPool() {
  if (pixels_ == nullptr || dib_ != 0 || width_ != kTileSize || height_ != kTileSize) return;
  if (Pool().Give(pixels_, GetStoreBytes())) DropLentPixels();
}

ResultCode CTileImage::LockPixels(void** pixels, const Point* at) {
  *pixels = nullptr;
  if (has_pixels_ == 0 || pixels_ == nullptr) return kResultGenericFailure;
  uint8_t* start = pixels_;
  if (at != nullptr) start += static_cast<intptr_t>(at->y) * row_bytes_ + static_cast<intptr_t>(at->x) * bytes_per_pixel_;
  *pixels = start;
  return kResultSuccess;
}
