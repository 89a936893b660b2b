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
# Declared after both programs, so this runs once they are installed and
# stripped; then every staged file takes the commit's time, which the zip and
# the MSI's cabinet keep.
install(CODE "execute_process(COMMAND \"${_tarvex_windows}/sign\"
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/Tarvex.exe\"
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tarvex-convert.exe\"
    COMMAND_ERROR_IS_FATAL ANY)
    include(\"${CMAKE_CURRENT_LIST_DIR}/SourceDateEpoch.cmake\")
    tarvex_source_date_epoch(_tarvex_epoch \"${PROJECT_SOURCE_DIR}\")
    execute_process(COMMAND find \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\" -exec touch -h -d @\${_tarvex_epoch} {} +
        COMMAND_ERROR_IS_FATAL ANY)")

find_program(TARVEX_WIXL wixl REQUIRED)
find_program(TARVEX_MSIBUILD msibuild REQUIRED)
# Runs wixl at the commit's time, which it writes into the MSI's summary.
find_program(TARVEX_FAKETIME faketime REQUIRED)

set(CPACK_PACKAGE_NAME Tarvex)
# The publisher the uninstall entry names is the maker the programs' version
# blocks name (TARVEX_COMPANY_NAME in winapp/VersionStrings.h).
set(CPACK_PACKAGE_VENDOR "Tarvex maintainers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
if(TARVEX_WINDOWS_BITS STREQUAL "win64")
    set(CPACK_TARVEX_MSI_ARCH x64)
    set(CPACK_TARVEX_MSI_WIN64 yes)
else()
    set(CPACK_TARVEX_MSI_ARCH x86)
    set(CPACK_TARVEX_MSI_WIN64 no)
endif()
set(CPACK_PACKAGE_FILE_NAME "Tarvex-${PROJECT_VERSION}-${TARVEX_WINDOWS_BITS}")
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
set(CPACK_TARVEX_MSIBUILD ${TARVEX_MSIBUILD})
set(CPACK_TARVEX_FAKETIME ${TARVEX_FAKETIME})
set(CPACK_TARVEX_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/CPackProjectConfig.cmake)
include(CPack)
