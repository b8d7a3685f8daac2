# Cross-compiling for 32-bit Windows (PE32, for old pharmacy PCs) with Debian's mingw-w64.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(_triplo i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
