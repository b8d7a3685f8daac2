# The Windows build (mingw-w64 cross build, see scripts/build-windows): the
# static libxml2 (and libzip, for the stand-in and the tests) from TRAMALDO_MINGW_PREFIX under
# the names the native build gets from pkg-config, the Windows port of the
# platform, a windowless executable carrying a version resource, everything
# linked statically.

set(TRAMALDO_MINGW_PREFIX "$ENV{TRAMALDO_MINGW_PREFIX}" CACHE PATH "Static libxml2 and libzip for Windows")
# Looked up at each configuration, not cached: a new prefix (new versions or
# recipe) must not leave the previous one's libraries linked.
unset(_libxml2 CACHE)
find_library(_libxml2 NAMES xml2 libxml2 PATHS ${TRAMALDO_MINGW_PREFIX}/lib REQUIRED NO_DEFAULT_PATH NO_CACHE)
find_library(_libz NAMES libz.a z REQUIRED)

add_library(PkgConfig::LIBXML2 INTERFACE IMPORTED)
target_include_directories(PkgConfig::LIBXML2 INTERFACE ${TRAMALDO_MINGW_PREFIX}/include/libxml2)
target_compile_definitions(PkgConfig::LIBXML2 INTERFACE LIBXML_STATIC)
target_link_libraries(PkgConfig::LIBXML2 INTERFACE ${_libxml2} ws2_32)

add_library(PkgConfig::ZLIB INTERFACE IMPORTED)
target_link_libraries(PkgConfig::ZLIB INTERFACE ${_libz})

# Only the stand-in and the tests read archives.
if(TRAMALDO_SANDBOX OR BUILD_TESTING)
  unset(_libzip CACHE)
  find_library(_libzip NAMES zip libzip PATHS ${TRAMALDO_MINGW_PREFIX}/lib REQUIRED NO_DEFAULT_PATH NO_CACHE)
  add_library(PkgConfig::LIBZIP INTERFACE IMPORTED)
  target_include_directories(PkgConfig::LIBZIP INTERFACE ${TRAMALDO_MINGW_PREFIX}/include)
  target_compile_definitions(PkgConfig::LIBZIP INTERFACE ZIP_STATIC)
  target_link_libraries(PkgConfig::LIBZIP INTERFACE ${_libzip} ${_libz} advapi32 bcrypt)
endif()

# The single-header cpp-httplib from Debian's source for the stand-in service and
# the tests' servers (Winsock), and the CryptoAPI where Linux uses OpenSSL.
add_library(PkgConfig::HTTPLIB INTERFACE IMPORTED)
target_include_directories(PkgConfig::HTTPLIB SYSTEM INTERFACE ${TRAMALDO_MINGW_PREFIX}/include/httplib)
target_compile_definitions(PkgConfig::HTTPLIB INTERFACE _WIN32_WINNT=0x0601)
target_link_libraries(PkgConfig::HTTPLIB INTERFACE ws2_32 crypt32)

add_library(PkgConfig::LIBCRYPTO INTERFACE IMPORTED)
target_link_libraries(PkgConfig::LIBCRYPTO INTERFACE crypt32 advapi32)

# GCC 12 warns falsely about overlapping copies inside libstdc++'s string
# concatenation when mingw's -O3 inlines it (GCC bug 105329).
add_compile_options(-Wno-restrict)

# No DLL of the toolchain beside the .exe: the C++ runtime and pthreads go in.
add_link_options(-static -static-libgcc -static-libstdc++)

function(tramaldo_windows_platform)
  target_sources(tramaldo_platform PRIVATE
    src/platform/windows/Aplicacao.cpp
    src/platform/windows/Arquivos.cpp
    src/platform/windows/GravacaoInteira.cpp
    src/platform/windows/Http.cpp
    src/platform/windows/Largo.cpp
    src/platform/windows/Processo.cpp
    src/platform/windows/Relogio.cpp
    src/platform/windows/Resumo.cpp
    src/platform/windows/Trava.cpp
    src/platform/windows/Versao.cpp)
  # The start-up (windows/Inicio.cpp) goes into each program itself: tramaldo_windows_programa.
  # Unicode Windows API throughout; no min/max macros.
  target_compile_definitions(tramaldo_platform PRIVATE UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN
                                                       _WIN32_WINNT=0x0601)
  target_link_libraries(tramaldo_platform PRIVATE PkgConfig::LIBXML2 PkgConfig::ZLIB Threads::Threads
    wininet bcrypt version user32 shell32 advapi32)
endfunction()

# What every Windows program of the project carries: the version resource under
# its own name, the application manifest (asInvoker, the supported systems, long
# paths) and the start-up that keeps the system's and the runtime's dialogs away.
function(tramaldo_windows_programa alvo descricao)
  string(REPLACE "." "," TRAMALDO_VERSAO_RC "${PROJECT_VERSION}.0")
  set(TRAMALDO_RC_NOME ${alvo})
  set(TRAMALDO_RC_DESCRICAO "${descricao}")
  set(TRAMALDO_RC_MANIFESTO ${CMAKE_SOURCE_DIR}/cmake/tramaldo.manifest)
  set(_rc ${CMAKE_BINARY_DIR}/recursos/${alvo}.rc)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/tramaldo.rc.in ${_rc} @ONLY)
  set_property(SOURCE ${_rc} APPEND PROPERTY OBJECT_DEPENDS ${TRAMALDO_RC_MANIFESTO})
  target_sources(${alvo} PRIVATE ${_rc})
  # Stripped as it is linked: what ships is what the build leaves.
  target_link_options(${alvo} PRIVATE $<$<CONFIG:Release>:-s>)
  tramaldo_windows_sem_dialogos(${alvo})
endfunction()

# The start-up alone, for the test programs: a crash under Wine in CI must fail
# the test, not wait on a box.
function(tramaldo_windows_sem_dialogos alvo)
  target_sources(${alvo} PRIVATE ${CMAKE_SOURCE_DIR}/src/platform/windows/Inicio.cpp)
endfunction()

function(tramaldo_windows_executable)
  tramaldo_windows_programa(tramaldo "Comunicador SNGPC")
  # GUI subsystem: an ERP starting the program gets no console window.
  target_link_options(tramaldo PRIVATE -mwindows)
endfunction()

# GoogleTest from Debian's sources (googletest), built with the cross compiler.
function(tramaldo_windows_tests)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  # The project's warnings are not GoogleTest's.
  get_directory_property(_opcoes COMPILE_OPTIONS)
  set_directory_properties(PROPERTIES COMPILE_OPTIONS "")
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  set_directory_properties(PROPERTIES COMPILE_OPTIONS "${_opcoes}")
  if(NOT TARGET GTest::gtest)
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
  endif()
endfunction()
