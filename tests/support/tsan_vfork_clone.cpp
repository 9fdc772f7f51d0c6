// Linked into the test programs of a ThreadSanitizer build only.
//
// QProcess starts its children the way vfork() does: clone() with CLONE_VM,
// the child running in the parent's memory until it calls exec. The clone()
// interceptor of clang 14's ThreadSanitizer cannot take that: it redoes its
// after-fork bookkeeping in the child, which shares the parent's state, and
// then again in the parent, which aborts the parent ("CHECK failed:
// tsan_rtl.cpp: ... thr->slot"). Every test that starts a process (the cloud
// emulator, a private session bus, a helper to kill) would die of that.
//
// This clone() takes precedence over the interceptor (which the runtime
// defines weak, for this purpose): a child that shares the parent's memory is
// started by the C library directly, as no fork happens that the tool must
// model; any other clone() still goes through the interceptor.
#include <dlfcn.h>
#include <sched.h>
#include <sys/types.h>

#include <cstdarg>

namespace {

using CloneFunction = int (*)(int (*)(void*), void*, int, void*, ...);

}  // namespace

extern "C" int __interceptor_clone(int (*fn)(void*), void* stack, int flags, void* arg,
                                   int* parentTid, void* tls, pid_t* childTid);

extern "C" int clone(int (*fn)(void*), void* stack, int flags, void* arg, ...) {
  va_list rest;
  va_start(rest, arg);
  int* parentTid = va_arg(rest, int*);
  void* tls = va_arg(rest, void*);
  pid_t* childTid = va_arg(rest, pid_t*);
  va_end(rest);
  if (flags & CLONE_VM) {
    static const auto libcClone = reinterpret_cast<CloneFunction>(dlsym(RTLD_NEXT, "clone"));
    return libcClone(fn, stack, flags, arg, parentTid, tls, childTid);
  }
  return __interceptor_clone(fn, stack, flags, arg, parentTid, tls, childTid);
}
