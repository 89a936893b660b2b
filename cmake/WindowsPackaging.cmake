# The Windows packages, from one set of files: Tarvex-<version>-win64.zip and
# the per-user installer Tarvex-<version>-win64.msi (built by wixl from
# packaging/windows/Tarvex.wxs, see cmake/WindowsMsi.cmake). Both carry the
# two programs (stripped, and signed when a certificate is given), a README,
# Tarvex's copyright and the licences of what is linked in statically.
set(_tarvex_windows ${PROJECT_SOURCE_DIR}/packaging/windows)
install(FILES ${PROJECT_SOURCE_DIR}/winapp/README.txt DESTINATION .)
install(FILES ${_tarvex_windows}/COPYRIGHT.txt ${_tarvex_windows}/LICENSE-mingw-w64.txt
    ${_tarvex_windows}/LICENSE-winpthreads.txt DESTINATION .)
install(FILES ${TARVEX_PUGIXML_LICENSE} DESTINATION . RENAME LICENSE-pugixml.txt)
# Declared after both programs, so this runs once they are installed and stripped.
install(CODE "execute_process(COMMAND \"${_tarvex_windows}/sign\"
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/Tarvex.exe\"
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tarvex-convert.exe\"
    COMMAND_ERROR_IS_FATAL ANY)")

find_program(TARVEX_WIXL wixl REQUIRED)

set(CPACK_PACKAGE_NAME Tarvex)
set(CPACK_PACKAGE_VENDOR "Tarvex")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME "Tarvex-${PROJECT_VERSION}-win64")
set(CPACK_GENERATOR ZIP External)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
# One set of files for both packages, whatever component each rule names.
set(CPACK_MONOLITHIC_INSTALL ON)
set(CPACK_EXTERNAL_ENABLE_STAGING ON)
set(CPACK_EXTERNAL_PACKAGE_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/WindowsMsi.cmake)
set(CPACK_TARVEX_WIXL ${TARVEX_WIXL})
set(CPACK_TARVEX_WXS ${_tarvex_windows}/Tarvex.wxs)
set(CPACK_TARVEX_SIGN ${_tarvex_windows}/sign)
include(CPack)
