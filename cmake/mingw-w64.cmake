# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (posix threads, for
# std::thread); mingw-w64-i686.cmake sets the 32-bit triplet first.
set(CMAKE_SYSTEM_NAME Windows)
if(NOT DEFINED _triplo)
  set(CMAKE_SYSTEM_PROCESSOR x86_64)
  set(_triplo x86_64-w64-mingw32)
endif()
set(CMAKE_C_COMPILER ${_triplo}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_triplo}-g++-posix)
set(CMAKE_RC_COMPILER ${_triplo}-windres)
set(CMAKE_AR ${_triplo}-ar)
set(CMAKE_RANLIB ${_triplo}-ranlib)
set(CMAKE_STRIP ${_triplo}-strip)

# The static dependencies built by scripts/build-windows, then the toolchain's own.
set(CMAKE_FIND_ROOT_PATH /usr/${_triplo})
if(DEFINED ENV{TRAMALDO_MINGW_PREFIX})
  list(PREPEND CMAKE_FIND_ROOT_PATH $ENV{TRAMALDO_MINGW_PREFIX})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)

# Test discovery and ctest run the programs through Wine without address space
# randomisation (setarch -R), which their children inherit. Debian's Wine has
# no preloader: its loader sits at 0x7d000000 and the kernel puts its heap at
# random up to 1 GB above it, over 0x7ffe0000 in about one start in 2,000, and
# there Wine must map Windows' shared user data: the start fails ("failed to
# map the shared user data", status 1, silent under WINEDEBUG=-all; in a child,
# CreateProcess gives ERROR_INTERNAL_ERROR). Unrandomised, the heap starts just
# above the loader.
find_program(_wine NAMES wine wine64)
find_program(_setarch setarch)
if(_wine AND _setarch)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${_setarch} ${CMAKE_HOST_SYSTEM_PROCESSOR} -R ${_wine})
elseif(_wine)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${_wine})
endif()
