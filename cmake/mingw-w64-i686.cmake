# Cross-compiling for 32-bit Windows (PE32, for old pharmacy PCs) with Debian's mingw-w64.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(_triplo i686-w64-mingw32)
# time_t of 64 bits, as on 64-bit Windows (mingw's 32-bit default ends in 2038);
# scripts/build-windows builds the dependencies the same way.
set(CMAKE_C_FLAGS_INIT "-D__MINGW_USE_VC2005_COMPAT")
set(CMAKE_CXX_FLAGS_INIT "-D__MINGW_USE_VC2005_COMPAT")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
