#include "heap.hpp"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace stylvane {
namespace {

// glibc's defaults for the room kept above the heap's top block and for the size from
// which a block gets a mapping of its own.
constexpr int DEFAULT_TOP_PAD = 128 * 1024;
constexpr int DEFAULT_MMAP_THRESHOLD = 128 * 1024;
// The largest mapping threshold glibc accepts on 64-bit systems.
constexpr std::size_t MAX_MMAP_THRESHOLD = std::size_t{32} << 20;

}  // namespace

HugePageHeap::HugePageHeap(std::size_t bytes) {
  if (bytes < HUGE_PAGE_BYTES) return;
  // The heap grows by a request plus the top pad, and is trimmed only beyond the pad: with
  // the pad raised, one request just larger than the free top block grows the heap by
  // `bytes` at once, and freeing it keeps the room. Blocks below the raised mapping
  // threshold are then carved from that room too.
  const int pad = static_cast<int>(std::min<std::size_t>(bytes, std::size_t{1} << 30));
  if (mallopt(M_TOP_PAD, pad) == 0) return;
  active_ = true;
  if (mallopt(M_MMAP_THRESHOLD, static_cast<int>(MAX_MMAP_THRESHOLD)) == 0) return;
  // A request larger than all free blocks together can only come from new room.
  const std::size_t free_bytes = mallinfo2().fordblks;
  if (free_bytes < MAX_MMAP_THRESHOLD - 64) {
    // Volatile, or the compiler may drop the unused pair of calls.
    void* volatile block = std::malloc(free_bytes + 64);
    std::free(block);
  }
  const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
  const std::size_t room = mallinfo2().keepcost;
  if (end == static_cast<std::uintptr_t>(-1) || room > end) return;
  const std::uintptr_t from = huge_page_ceil(end - room);
  const std::uintptr_t to = huge_page_floor(end);
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

// Afterwards the mapping threshold stays fixed at glibc's default instead of adapting to the
// sizes the program frees; the room not taken is given back.
HugePageHeap::~HugePageHeap() {
  if (!active_) return;
  mallopt(M_TOP_PAD, DEFAULT_TOP_PAD);
  mallopt(M_MMAP_THRESHOLD, DEFAULT_MMAP_THRESHOLD);
  malloc_trim(0);
}

}  // namespace stylvane
