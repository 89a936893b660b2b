# Libraries the Windows build compiles from source with the cross compiler:
# Debian ships neither pugixml nor GoogleTest built for mingw-w64.
# tools/install-deps --windows puts the pugixml source into the cache folder.

if(DEFINED ENV{TARVEX_CACHE_DIR})
    set(_tarvex_cache "$ENV{TARVEX_CACHE_DIR}")
elseif(DEFINED ENV{XDG_CACHE_HOME})
    set(_tarvex_cache "$ENV{XDG_CACHE_HOME}/tarvex")
else()
    set(_tarvex_cache "$ENV{HOME}/.cache/tarvex")
endif()
set(TARVEX_PUGIXML_SOURCE_DIR "${_tarvex_cache}/pugixml-1.13" CACHE PATH "pugixml source tree for the Windows build")
if(NOT EXISTS "${TARVEX_PUGIXML_SOURCE_DIR}/src/pugixml.cpp")
    message(FATAL_ERROR "No pugixml source in ${TARVEX_PUGIXML_SOURCE_DIR}: run tools/install-deps --windows")
endif()
add_library(pugixml STATIC "${TARVEX_PUGIXML_SOURCE_DIR}/src/pugixml.cpp")
target_include_directories(pugixml SYSTEM PUBLIC "${TARVEX_PUGIXML_SOURCE_DIR}/src")
add_library(pugixml::pugixml ALIAS pugixml)
set(TARVEX_PUGIXML_LICENSE "${TARVEX_PUGIXML_SOURCE_DIR}/LICENSE.md")

if(TARVEX_BUILD_TESTS)
    set(TARVEX_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest source tree for the Windows build")
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory("${TARVEX_GOOGLETEST_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
endif()
