// Memory for the large pixel buffers of an image preparation (a decoded
// screenshot, the encoder's colour planes): an anonymous mapping that asks
// for transparent huge pages. Fresh memory costs a page fault at its first
// touch, and on virtual machines a fault is dear: touching a decoded 4K
// screenshot page by page can take longer than decoding it. With huge pages
// each fault brings in 2 MiB at once. Where the system gives none, the
// mapping is ordinary memory.
#pragma once

#include <cstddef>

namespace quillet {

class BulkMemory {
 public:
  // Throws std::bad_alloc when the memory cannot be mapped.
  explicit BulkMemory(std::size_t size);
  ~BulkMemory();
  BulkMemory(const BulkMemory&) = delete;
  BulkMemory& operator=(const BulkMemory&) = delete;

  unsigned char* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  void* mapping_ = nullptr;
  std::size_t mappedSize_ = 0;
  unsigned char* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace quillet
