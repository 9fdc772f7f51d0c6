// A system library that the program opens when it first needs it instead of
// at its start: libraries that only a rare action uses (a sign-in, a proxy
// lookup) would otherwise make every start load them, and the many libraries
// they bring with them.
//
//   LazyLibrary& curl() { static LazyLibrary library("libcurl.so.4"); return library; }
//   auto* init = curl().function<decltype(curl_easy_init)>("curl_easy_init");
//   if (init == nullptr) ...  // the library or the function is missing
//
// Thread-safe; the library stays loaded until the program ends.
#pragma once

#include <mutex>

namespace quillet::host {

class LazyLibrary {
 public:
  // soname: the versioned file name the dynamic linker looks up.
  explicit LazyLibrary(const char* soname) : soname_(soname) {}
  LazyLibrary(const LazyLibrary&) = delete;
  LazyLibrary& operator=(const LazyLibrary&) = delete;

  // The address of the function `name` of type F, or nullptr.
  template <typename F>
  F* function(const char* name) {
    return reinterpret_cast<F*>(symbol(name));
  }

 private:
  void* symbol(const char* name);

  const char* soname_;
  std::once_flag opened_;
  void* handle_ = nullptr;
};

}  // namespace quillet::host
