# Libraries the Windows build compiles from source with the cross compiler:
# Debian ships neither pugixml nor GoogleTest built for mingw-w64.
# tools/install-deps --windows puts the pugixml source into the cache folder.

include(${CMAKE_CURRENT_LIST_DIR}/PugixmlSource.cmake)
if(NOT TARVEX_PUGIXML_FROM_SOURCE)
    message(FATAL_ERROR "No pugixml source in ${TARVEX_PUGIXML_SOURCE_DIR}: run tools/install-deps --windows")
endif()
add_library(pugixml::pugixml ALIAS tarvex_pugixml)

if(TARVEX_BUILD_TESTS)
    set(TARVEX_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest source tree for the Windows build")
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory("${TARVEX_GOOGLETEST_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
endif()
