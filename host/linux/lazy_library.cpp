/*
 * Opens the library once, at the first symbol lookup, and then looks symbols up in it.
 */
#include "host/linux/lazy_library.h"

#include <dlfcn.h>

namespace quillet::host {

void* LazyLibrary::symbol(const char* name) {
  // A failed open is never retried: handle_ stays null, so every later lookup returns nullptr.
  std::call_once(opened_, [this] { handle_ = dlopen(soname_, RTLD_NOW | RTLD_LOCAL); });
  return handle_ ? dlsym(handle_, name) : nullptr;
}

}  // namespace quillet::host
