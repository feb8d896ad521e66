#pragma once

#include <cstddef>
#include <cstdint>

namespace stylvane {

/// The size of a huge page on the systems we run on (x86-64 and AArch64 with 4 KiB pages).
inline constexpr std::size_t HUGE_PAGE_BYTES = std::size_t{2} << 20;

/// An address rounded down to the start of its huge page.
constexpr std::uintptr_t huge_page_floor(std::uintptr_t address) {
  return address & ~std::uintptr_t{HUGE_PAGE_BYTES - 1};
}

/// An address rounded up to the start of a huge page.
constexpr std::uintptr_t huge_page_ceil(std::uintptr_t address) {
  return huge_page_floor(address + HUGE_PAGE_BYTES - 1);
}

/// While it lives, the process heap holds about `bytes` of room in huge pages where the
/// system grants them (transparent huge pages on request): for the value tree of a big
/// text, whose many small blocks would otherwise cost one page fault and one TLB entry per
/// 4 KiB. Nothing happens below one huge page. It changes process-wide allocator settings
/// and restores them when it ends, so one conversion at a time may hold it; the room lies in
/// the main heap, so it helps the main thread only and costs other threads nothing.
class HugePageHeap {
 public:
  explicit HugePageHeap(std::size_t bytes);
  ~HugePageHeap();
  HugePageHeap(const HugePageHeap&) = delete;
  HugePageHeap& operator=(const HugePageHeap&) = delete;

 private:
  bool active_ = false;
};

}  // namespace stylvane
