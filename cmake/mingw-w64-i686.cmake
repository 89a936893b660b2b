# Cross-compiles for 32-bit Windows (x86) with Debian's mingw-w64: for
# 32-bit Windows 10 and for Windows on ARM, which runs x86 programs only.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(TARVEX_MINGW_PREFIX i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/MingwToolchain.cmake)
