# Compiles the sources of host/common (SOURCES, separated by "|") with
# mingw-w64 (C++17, warnings as errors) and links them into a static archive.
string(REPLACE "|" ";" sources "${SOURCES}")
file(MAKE_DIRECTORY ${OUTPUT_DIR})
set(objects)
foreach(source ${sources})
  get_filename_component(name ${source} NAME_WE)
  set(object ${OUTPUT_DIR}/${name}.o)
  execute_process(
    COMMAND ${COMPILER} -std=c++17 -Wall -Wextra -Wpedantic -Werror -I${SOURCE_DIR}
            -c ${source} -o ${object}
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "mingw-w64 cannot compile ${source}")
  endif()
  list(APPEND objects ${object})
endforeach()
if(NOT objects)
  message(FATAL_ERROR "no sources given")
endif()
string(REGEX REPLACE "g\\+\\+-posix$" "ar" archiver ${COMPILER})
execute_process(COMMAND ${archiver} rcs ${OUTPUT_DIR}/libhost_common.a ${objects}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cannot archive the mingw-w64 objects")
endif()
