# Cross-compiles for Windows x86-64 with Debian's mingw-w64 toolchain (posix thread model, so
# std::thread and std::mutex work; the thread library is linked statically like the GCC run times).
#   KESTRUNE_WINDOWS_PREFIX  extra prefix with the cross-built dependencies (RE2, GoogleTest)
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_kestrune_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_kestrune_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_kestrune_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${_kestrune_triple}-windres)

# Search the target's sysroot and the dependency prefix only, never the build machine's libraries.
set(CMAKE_FIND_ROOT_PATH /usr/${_kestrune_triple})
if(DEFINED ENV{KESTRUNE_WINDOWS_PREFIX})
  set(KESTRUNE_WINDOWS_PREFIX "$ENV{KESTRUNE_WINDOWS_PREFIX}" CACHE PATH "Cross-built dependencies")
endif()
if(KESTRUNE_WINDOWS_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH "${KESTRUNE_WINDOWS_PREFIX}")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static archives only (libz.a, not the zlib1.dll import library): the programs need nothing but
# the Windows system DLLs.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")

# Test programs run under Wine.
find_program(KESTRUNE_WINE NAMES wine wine64)
if(KESTRUNE_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${KESTRUNE_WINE}")
endif()
