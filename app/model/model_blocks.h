// model_blocks.h - the large blocks the model's records and names live in.
//
// A million entries fault in tens of thousands of pages one at a time, which costs more
// than reading the catalog. Blocks grow geometrically (a small disk stays small) and
// those of 2 MiB and more are aligned and asked to be backed by huge pages, so a large
// catalog is faulted in a few hundred steps.
#ifndef APP_MODEL_MODEL_BLOCKS_H
#define APP_MODEL_MODEL_BLOCKS_H

#include <cstddef>
#include <memory>
#include <vector>

namespace tavlor {

inline constexpr std::size_t kHugePageSize = std::size_t(2) << 20;

// The length a block of size bytes takes: size itself below hugeFrom (at most 2 MiB),
// whole huge pages from there on.
std::size_t blockLength(std::size_t size, std::size_t hugeFrom = kHugePageSize);

struct BlockRelease {
  std::size_t size = 0;
  void operator()(void *block) const;
};
using Block = std::unique_ptr<void, BlockRelease>;

// size bytes, uninitialised; throws std::bad_alloc when none are to be had.
Block allocateBlock(std::size_t size, std::size_t hugeFrom = kHugePageSize);

// Gives back what allocateBlock(size, hugeFrom) gave.
inline void releaseBlock(void *block, std::size_t size, std::size_t hugeFrom = kHugePageSize) {
  BlockRelease{blockLength(size, hugeFrom)}(block);
}

// Asks for the whole huge pages within bytes at at (memory of an ordinary allocation
// not touched yet) to be backed by huge pages.
void adviseHugePages(void *at, std::size_t bytes);

// A vector of count value-initialised elements whose memory is asked to lie in huge
// pages before it is touched: a large array of a type kept in std::vector elsewhere.
template <typename T> std::vector<T> vectorOnHugePages(std::size_t count) {
  std::vector<T> v;
  v.reserve(count);
  adviseHugePages(v.data(), count * sizeof(T));
  v.resize(count);
  return v;
}

// Arrays of one task (a search's hits, the keys of a sort) and the model's one table of
// folder items take a huge page from a quarter of one: on a virtual machine a quarter of
// a huge page faulted in 4 KiB at a time costs about ten times what a whole huge page
// it still backs does, and such an array is one per model or gone when its task is.
// The blocks of each disk's names keep the full size before they take one, or a shelf
// of many small disks would hold a huge page per disk mostly empty.
inline constexpr std::size_t kArrayHugeFrom = kHugePageSize / 4;

// An allocator over the same blocks, for a large array such as the model's folder items.
template <typename T> struct BlockAllocator {
  using value_type = T;
  BlockAllocator() = default;
  template <typename U> BlockAllocator(const BlockAllocator<U> &) {}
  T *allocate(std::size_t n) { return static_cast<T *>(allocateBlock(n * sizeof(T), kArrayHugeFrom).release()); }
  void deallocate(T *p, std::size_t n) { releaseBlock(p, n * sizeof(T), kArrayHugeFrom); }
  template <typename U> bool operator==(const BlockAllocator<U> &) const { return true; }
};

// The size of the next block of a store that holds count blocks now: first bytes,
// doubling up to largest.
inline std::size_t nextBlockSize(std::size_t count, std::size_t first, std::size_t largest) {
  std::size_t size = first;
  for (std::size_t i = 0; i < count && size < largest; ++i)
    size *= 2;
  return size < largest ? size : largest;
}

} // namespace tavlor

#endif // APP_MODEL_MODEL_BLOCKS_H
