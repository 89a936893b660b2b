# Where `cmake --install` puts the programs, and the Debian package CPack
# builds from that. tarvex-convert installs itself (cli/CMakeLists.txt).
include(GNUInstallDirs)

if(TARGET Tarvex)
    install(TARGETS Tarvex
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        BUNDLE DESTINATION .
    )
    if(UNIX AND NOT APPLE)
        set(_tarvex_resources ${PROJECT_SOURCE_DIR}/app/resources)
        install(FILES ${_tarvex_resources}/tarvex.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        )
        # The true-colour images of the icon group, under the name the
        # .desktop entry asks for.
        foreach(_size 16 32 48)
            install(FILES ${_tarvex_resources}/icons/tarvex-${_size}-24bit.png
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps
                RENAME tarvex.png
            )
        endforeach()
    endif()
endif()

set(CPACK_PACKAGE_NAME tarvex)
set(CPACK_PACKAGE_VENDOR "Tarvex")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Turns an exported KVT price report into the price file on the desktop")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Tarvex takes one exported price report (A006, A005, A021, DM01 or DD01), dropped on its window, "
    "and writes the matching price file to the user's desktop. tarvex-convert does the same from the "
    "command line.")
set(CPACK_PACKAGE_CONTACT "Tarvex maintainers <maintainers@tarvex.invalid>")
set(CPACK_STRIP_FILES ON)

set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Tarvex maintainers <maintainers@tarvex.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The library packages follow from the binaries; Debian's libqt6gui6 also
# carries the xcb platform plugin the program loads at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
