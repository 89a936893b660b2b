# Run by cpack's External generator once the files are staged: builds
# <package file name>.msi from them with wixl and signs it when a certificate
# is given. The version (cpack -D CPACK_PACKAGE_VERSION=... overrides it) must
# have three or four numeric fields.
set(_stage "${CPACK_TEMPORARY_DIRECTORY}")
set(_msi "${CPACK_TOPLEVEL_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}.msi")

if(NOT CPACK_PACKAGE_VERSION MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)(\\.[0-9]+)?$")
    message(FATAL_ERROR "An installer version has three or four numbers: ${CPACK_PACKAGE_VERSION}")
endif()
# The lowest version a newer package could carry in the three fields that
# Windows Installer compares.
math(EXPR _next_build "${CMAKE_MATCH_3} + 1")
set(_upgrade_below "${CMAKE_MATCH_1}.${CMAKE_MATCH_2}.${_next_build}")

file(REMOVE "${_msi}")
execute_process(
    COMMAND "${CPACK_TARVEX_WIXL}" --arch x64
        --define "Version=${CPACK_PACKAGE_VERSION}"
        --define "UpgradeBelow=${_upgrade_below}"
        --define "Manufacturer=${CPACK_PACKAGE_VENDOR}"
        --define "Stage=."
        --output "${_msi}" "${CPACK_TARVEX_WXS}"
    # wixl finds no source file by an absolute name.
    WORKING_DIRECTORY "${_stage}"
    COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND "${CPACK_TARVEX_SIGN}" "${_msi}" COMMAND_ERROR_IS_FATAL ANY)
set(CPACK_EXTERNAL_BUILT_PACKAGES "${_msi}")
