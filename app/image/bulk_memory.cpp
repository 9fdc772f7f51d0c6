#include "app/image/bulk_memory.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <new>

namespace quillet {

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;

}  // namespace

BulkMemory::BulkMemory(std::size_t size) : size_(size) {
  // A buffer smaller than one huge page (a thumbnail's planes, a small
  // image) gains nothing from one and would make the first touch clear
  // 2 MiB: it is ordinary memory.
  const bool huge = size >= kHugePage;
  // Huge pages need 2 MiB alignment: the mapping is that much larger, and
  // the buffer starts at its first aligned address.
  mappedSize_ = huge ? size + kHugePage : std::max<std::size_t>(size, 1);
  mapping_ = mmap(nullptr, mappedSize_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping_ == MAP_FAILED) throw std::bad_alloc();
  data_ = static_cast<unsigned char*>(mapping_);
  if (!huge) return;
  const auto start = reinterpret_cast<std::uintptr_t>(mapping_);
  data_ = reinterpret_cast<unsigned char*>((start + kHugePage - 1) & ~(kHugePage - 1));
  // Only a hint: without huge pages the memory works all the same.
  madvise(data_, size, MADV_HUGEPAGE);
}

BulkMemory::~BulkMemory() {
  munmap(mapping_, mappedSize_);
}

}  // namespace quillet
