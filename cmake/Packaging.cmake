# Where `cmake --install` puts the programs, and the two Debian packages one
# `cpack` run builds from that: `tarvex` (the desktop program, needs Qt) and
# `tarvex-convert` (the headless converter, needs no Qt). Each install rule
# names its package as its component.
include(GNUInstallDirs)

set(TARVEX_APP_ID org.tarvex.Tarvex)
set(_tarvex_packaging ${PROJECT_SOURCE_DIR}/packaging)
set(_tarvex_resources ${PROJECT_SOURCE_DIR}/app/resources)
set(_tarvex_generated ${PROJECT_BINARY_DIR}/packaging)

# The texts kept by hand that name a release (the AppStream releases, the
# changelog, the manual pages) carry the project's version as installed: the
# first match of pattern in source, with the version in place of its first
# group, is written to out (only when that changes it).
function(tarvex_write_with_version source out pattern)
    file(READ ${source} _text)
    string(REGEX MATCH "${pattern}" _match "${_text}")
    if(_match STREQUAL "")
        message(FATAL_ERROR "${source} names no version where ${pattern} looks")
    endif()
    string(REGEX REPLACE "${pattern}" "\\1" _old_version "${_match}")
    string(REPLACE "${_old_version}" "${PROJECT_VERSION}" _versioned "${_match}")
    string(FIND "${_text}" "${_match}" _at)
    string(LENGTH "${_match}" _length)
    string(SUBSTRING "${_text}" 0 ${_at} _head)
    math(EXPR _rest "${_at} + ${_length}")
    string(SUBSTRING "${_text}" ${_rest} -1 _tail)
    set(_new "${_head}${_versioned}${_tail}")
    if(EXISTS ${out})
        file(READ ${out} _old)
    endif()
    if(NOT _old STREQUAL _new)
        file(WRITE ${out} "${_new}")
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
endfunction()

if(TARGET Tarvex)
    install(TARGETS Tarvex
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tarvex
        BUNDLE DESTINATION . COMPONENT tarvex
    )
    if(UNIX AND NOT APPLE)
        install(FILES ${_tarvex_resources}/${TARVEX_APP_ID}.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT tarvex)
        tarvex_write_with_version(${_tarvex_resources}/${TARVEX_APP_ID}.metainfo.xml
            ${_tarvex_generated}/${TARVEX_APP_ID}.metainfo.xml "<release version=\"([^\"]*)\"")
        install(FILES ${_tarvex_generated}/${TARVEX_APP_ID}.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT tarvex)
        # The report's own type, which the desktop entry names; the system's
        # trigger of shared-mime-info rebuilds its database from the folder.
        install(FILES ${_tarvex_resources}/${TARVEX_APP_ID}.mime.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME ${TARVEX_APP_ID}.xml COMPONENT tarvex)
        # The true-colour images of the icon group and the scalable drawing,
        # under the name the desktop entry asks for.
        foreach(_size 16 32 48)
            install(FILES ${_tarvex_resources}/icons/tarvex-${_size}-24bit.png
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps
                RENAME tarvex.png COMPONENT tarvex)
        endforeach()
        install(FILES ${_tarvex_resources}/icons/tarvex.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT tarvex)
    endif()
endif()

# Manual pages (gzipped without a time stamp, so builds are reproducible), the
# changelog and the copyright file of one package, which names the licences
# of the libraries given after the package.
function(tarvex_install_package_docs package)
    find_program(TARVEX_GZIP gzip REQUIRED)
    set(_out ${_tarvex_generated}/${package})
    file(MAKE_DIRECTORY ${_out})
    tarvex_write_with_version(${_tarvex_packaging}/man/${package}.1 ${_out}/${package}.1 "\"Tarvex ([0-9.]+)\"")
    tarvex_write_with_version(${_tarvex_packaging}/debian/changelog ${_out}/changelog "^tarvex \\(([^)]*)\\)")
    add_custom_command(
        OUTPUT ${_out}/${package}.1.gz ${_out}/changelog.gz
        COMMAND ${TARVEX_GZIP} -n -9 -c ${_out}/${package}.1 > ${_out}/${package}.1.gz
        COMMAND ${TARVEX_GZIP} -n -9 -c ${_out}/changelog > ${_out}/changelog.gz
        DEPENDS ${_out}/${package}.1 ${_out}/changelog
        COMMENT "Compressing the manual page and changelog of ${package}"
        VERBATIM)
    add_custom_target(${package}-docs ALL DEPENDS ${_out}/${package}.1.gz ${_out}/changelog.gz)

    set(PACKAGE_NAME ${package})
    # The remaining arguments: one line for each library the package links.
    set(_libraries ${ARGN})
    list(TRANSFORM _libraries PREPEND "  - ")
    list(JOIN _libraries "\n" LINKED_LIBRARIES)
    # A Files and a License stanza for each library built into the package's
    # program: their licences ask for their notices to go with every copy.
    set(BUILT_IN_STANZAS "")
    if(TARVEX_STATIC_CONVERTER)
        file(READ ${_tarvex_packaging}/debian/pugixml-stanza BUILT_IN_STANZAS)
        if(package STREQUAL "tarvex-convert")
            file(READ ${_tarvex_packaging}/debian/gcc-runtime-stanza _gcc_runtime)
            string(APPEND BUILT_IN_STANZAS "${_gcc_runtime}")
        endif()
    endif()
    configure_file(${_tarvex_packaging}/debian/copyright.in ${_out}/copyright @ONLY)

    install(FILES ${_out}/${package}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${package})
    install(FILES ${_out}/changelog.gz ${_out}/copyright
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${package})
endfunction()

if(TARVEX_PUGIXML_FROM_SOURCE)
    set(_tarvex_pugixml "pugixml (built in, from Debian's pugixml source package): Expat, below")
elseif(TARVEX_STATIC_CONVERTER)
    set(_tarvex_pugixml "pugixml (built in, from libpugixml-dev): Expat, below")
else()
    set(_tarvex_pugixml "pugixml (libpugixml1v5): Expat")
endif()
set(_tarvex_cxx_runtime "the GNU C++ library and the GCC runtime")
set(_tarvex_cxx_runtime_licence "GPL-3+ with the GCC Runtime Library Exception")
set(_tarvex_cxx_shared "${_tarvex_cxx_runtime} (libstdc++6, libgcc-s1): ${_tarvex_cxx_runtime_licence}")
if(TARVEX_STATIC_CONVERTER)
    set(_tarvex_cxx_converter
        "${_tarvex_cxx_runtime} (built in, from libstdc++-12-dev and libgcc-12-dev): ${_tarvex_cxx_runtime_licence}")
else()
    set(_tarvex_cxx_converter "${_tarvex_cxx_shared}")
endif()
set(_tarvex_libc "the GNU C library (libc6): LGPL-2.1+")
if(UNIX AND NOT APPLE)
    if(TARGET Tarvex)
        tarvex_install_package_docs(tarvex
            "Qt 6 Widgets, Gui and Core (libqt6widgets6, libqt6gui6, libqt6core6): LGPL-3, GPL-2 or GPL-3"
            "${_tarvex_pugixml}" "${_tarvex_cxx_shared}" "${_tarvex_libc}")
    endif()
    if(TARGET tarvex-convert)
        tarvex_install_package_docs(tarvex-convert "${_tarvex_pugixml}" "${_tarvex_cxx_converter}" "${_tarvex_libc}")
    endif()
endif()

set(CPACK_PACKAGE_NAME tarvex)
set(CPACK_PACKAGE_VENDOR "Tarvex")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# The packages of one commit dated with its time (cmake/CPackProjectConfig.cmake).
set(CPACK_TARVEX_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/CPackProjectConfig.cmake)
set(CPACK_PACKAGE_CONTACT "Tarvex maintainers <maintainers@tarvex.invalid>")
set(CPACK_STRIP_FILES ON)

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL)
if(TARGET Tarvex)
    list(APPEND CPACK_COMPONENTS_ALL tarvex)
endif()
if(TARGET tarvex-convert)
    list(APPEND CPACK_COMPONENTS_ALL tarvex-convert)
endif()
# <name>_<version>_<architecture>.deb
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Tarvex maintainers <maintainers@tarvex.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Control files and folders with the modes Debian requires.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The library packages follow from the binaries; Debian's libqt6gui6 also
# carries the xcb platform plugin the program loads at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_TARVEX_PACKAGE_NAME tarvex)
set(CPACK_DEBIAN_TARVEX_PACKAGE_SECTION x11)
# The first line is the synopsis; CPack indents the lines that follow.
set(CPACK_DEBIAN_TARVEX_DESCRIPTION
    "desktop program turning price report exports into price files
Tarvex takes one price report exported from KVT as XML (A006, A005, A021,
DM01 or DD01), dropped on its window or opened with it, and writes the
matching price file to the user's desktop folder: comma text, quoted CSV or
an XML price document with an effective date picked in a calendar.")
set(CPACK_DEBIAN_TARVEX-CONVERT_PACKAGE_NAME tarvex-convert)
set(CPACK_DEBIAN_TARVEX-CONVERT_DESCRIPTION
    "headless converter of price report exports into price files
tarvex-convert does from the command line what the Tarvex desktop program
does for a dropped file: it reads one price report exported from KVT as XML
and writes the matching price file (comma text, quoted CSV or an XML price
document) to the desktop folder or to a given folder. It needs no display
and no Qt.")

include(CPack)
