# The Windows build: what the second configure of this tree with the mingw-w64
# toolchain (cmake/mingw-w64-x86_64.cmake) contains. Plain C++ and Win32 only:
# the codec, the logic both hosts share, the Windows engine, the plug-ins'
# Windows versions, quillet_desk.exe and the Windows programs of the tests and
# benchmarks. Every program and DLL lands in bin/.
enable_language(RC)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)

# The layers in the order of the root CMakeLists.txt.
add_subdirectory(engine/codec)
add_subdirectory(engine/embedding)
add_subdirectory(engine/windows)
add_subdirectory(plugins)
add_subdirectory(host)
add_subdirectory(tests/host/windows/programs)
add_subdirectory(bench/windows/programs)
