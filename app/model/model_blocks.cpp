/*
 * Hands out the model's large blocks. Below the smaller of hugeFrom and one huge page a block
 * comes from malloc; otherwise it is an anonymous mapping of whole huge pages, aligned to a
 * huge-page boundary and advised for huge pages. BlockRelease chooses munmap or free by its
 * length, so it must hold blockLength's result.
 */
#include "model/model_blocks.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace tavlor {
namespace {

constexpr std::size_t kHugePage = kHugePageSize;

} // namespace

std::size_t blockLength(std::size_t size, std::size_t hugeFrom) {
  // Example: 600 KiB with hugeFrom of 512 KiB rounds up to 2 MiB.
  return size < std::min(hugeFrom, kHugePage) ? size : (size + kHugePage - 1) / kHugePage * kHugePage;
}

void BlockRelease::operator()(void *block) const {
  if (size >= kHugePage)
    ::munmap(block, size);
  else
    std::free(block);
}

Block allocateBlock(std::size_t size, std::size_t hugeFrom) {
  if (size < std::min(hugeFrom, kHugePage)) {
    void *block = std::malloc(size);
    if (!block) throw std::bad_alloc();
    return Block(block, BlockRelease{size});
  }
  // Mapped with room to spare, then trimmed to a huge-page boundary on both sides.
  const std::size_t length = blockLength(size, hugeFrom);
  // One extra huge page guarantees an aligned run of length fits somewhere inside the mapping.
  void *mapped = ::mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
  if (aligned > start) ::munmap(mapped, aligned - start);
  const std::uintptr_t end = start + length + kHugePage;
  // Example: a mapping at 0x1FF000 of 4 MiB gives aligned 0x200000, freeing 0x1000 before it and
  // 0x1FF000 after it.
  if (end > aligned + length) ::munmap(reinterpret_cast<void *>(aligned + length), end - (aligned + length));
  void *block = reinterpret_cast<void *>(aligned);
  ::madvise(block, length, MADV_HUGEPAGE);
  return Block(block, BlockRelease{length});
}

void adviseHugePages(void *at, std::size_t bytes) {
  const auto start = reinterpret_cast<std::uintptr_t>(at);
  const std::uintptr_t first = (start + kHugePage - 1) / kHugePage * kHugePage;
  // Rounded down, so only huge pages lying wholly inside the range are advised.
  const std::uintptr_t end = (start + bytes) / kHugePage * kHugePage;
  if (first < end) ::madvise(reinterpret_cast<void *>(first), end - first, MADV_HUGEPAGE);
}

} // namespace tavlor
