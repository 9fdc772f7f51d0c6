# Compiler settings shared by every target of the project.
add_library(quillet_warnings INTERFACE)
target_compile_options(quillet_warnings INTERFACE -Wall -Wextra -Wpedantic)
if(QUILLET_WERROR)
  target_compile_options(quillet_warnings INTERFACE -Werror)
endif()

if(QUILLET_SANITIZE)
  # clang 14 cannot emit the "function" check for coroutine bodies; the other
  # undefined-behaviour checks stay on.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize=function -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(QUILLET_THREAD_SANITIZER)
  if(QUILLET_SANITIZE)
    message(FATAL_ERROR "ThreadSanitizer cannot be combined with AddressSanitizer")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

if(QUILLET_FUZZ)
  # Coverage feedback from the libraries the targets call, not only from the
  # target files themselves; the targets add the libFuzzer driver.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(QUILLET_RELEASE_LOGGING_OFF)
  add_compile_definitions(QUILLET_RELEASE_BUILD=1)
endif()

# Qt's own debug output stays on in development builds.
add_compile_definitions(QT_NO_KEYWORDS QT_USE_QSTRINGBUILDER)
