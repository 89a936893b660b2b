# Run by cpack's External generator once the files are staged: builds
# <package file name>.msi from them with wixl, marks the folders of Windows'
# own that it only borrows as kept, signs it when a certificate is given, and
# writes SHA256SUMS beside the packages. The version (cpack -D
# CPACK_PACKAGE_VERSION=... overrides it) must have three or four numeric
# fields.
#
# Two builds of one commit give the same MSI: the product and package codes
# are derived from what the package holds, and wixl runs at the commit's time
# (SOURCE_DATE_EPOCH), as the staged files are dated.
set(_stage "${CPACK_TEMPORARY_DIRECTORY}")
set(_msi "${CPACK_TOPLEVEL_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}.msi")

if(NOT CPACK_PACKAGE_VERSION MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)(\\.[0-9]+)?$")
    message(FATAL_ERROR "An installer version has three or four numbers: ${CPACK_PACKAGE_VERSION}")
endif()
# The lowest version a newer package could carry in the three fields that
# Windows Installer compares.
math(EXPR _next_build "${CMAKE_MATCH_3} + 1")
set(_upgrade_below "${CMAKE_MATCH_1}.${CMAKE_MATCH_2}.${_next_build}")

# The product code changes with the version and the architecture, as each
# upgrade needs; the package code with every byte the package carries.
set(_uuid_namespace 2BC8FF52-74F0-45F7-AAA6-5ED0342846D1)
string(UUID _product_code NAMESPACE ${_uuid_namespace} NAME "product ${CPACK_PACKAGE_VERSION} ${CPACK_TARVEX_MSI_ARCH}"
       TYPE SHA1 UPPER)
file(GLOB_RECURSE _staged LIST_DIRECTORIES false RELATIVE "${_stage}" "${_stage}/*")
list(SORT _staged)
set(_contents "${CPACK_PACKAGE_VERSION} ${CPACK_TARVEX_MSI_ARCH} ${CPACK_PACKAGE_VENDOR}")
foreach(_file IN LISTS _staged)
    file(SHA256 "${_stage}/${_file}" _hash)
    string(APPEND _contents " ${_file}=${_hash}")
endforeach()
file(SHA256 "${CPACK_TARVEX_WXS}" _hash)
string(APPEND _contents " wxs=${_hash}")
string(UUID _package_code NAMESPACE ${_uuid_namespace} NAME "package ${_contents}" TYPE SHA1 UPPER)

# The commit's time: the summary's dates and the cabinet's file dates.
include("${CMAKE_CURRENT_LIST_DIR}/SourceDateEpoch.cmake")
tarvex_source_date_epoch(_epoch "${CPACK_TARVEX_SOURCE_DIR}")
execute_process(COMMAND date -u -d "@${_epoch}" "+%Y-%m-%d %H:%M:%S" OUTPUT_VARIABLE _fixed_time
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(_at_commit_time "${CPACK_TARVEX_FAKETIME}" -f "${_fixed_time}")

file(REMOVE "${_msi}")
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${_at_commit_time} "${CPACK_TARVEX_WIXL}" --arch ${CPACK_TARVEX_MSI_ARCH}
        --define "Version=${CPACK_PACKAGE_VERSION}"
        --define "UpgradeBelow=${_upgrade_below}"
        --define "Manufacturer=${CPACK_PACKAGE_VENDOR}"
        --define "ProductCode=${_product_code}"
        --define "Win64=${CPACK_TARVEX_MSI_WIN64}"
        --define "Stage=."
        --output "${_msi}" "${CPACK_TARVEX_WXS}"
    # wixl finds no source file by an absolute name.
    WORKING_DIRECTORY "${_stage}"
    COMMAND_ERROR_IS_FATAL ANY)
# Never uninstalled (wixl writes no Permanent attribute), these components
# keep the Start menu's and "Send to"'s folders when they are left empty:
# msidbComponentAttributesPermanent (16), with msidbComponentAttributes64bit
# (256) in a 64-bit package.
if(CPACK_TARVEX_MSI_WIN64 STREQUAL "yes")
    set(_kept_attributes 272)
else()
    set(_kept_attributes 16)
endif()
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${_at_commit_time} "${CPACK_TARVEX_MSIBUILD}" "${_msi}" -q
        "UPDATE `Component` SET `Attributes` = ${_kept_attributes} WHERE `Component` = 'KeepSendToFolder' OR `Component` = 'KeepProgramMenuFolder'"
    COMMAND_ERROR_IS_FATAL ANY)
# wixl gives every package a new package code; this one is the package's
# own. The summary's other values as wixl writes them: the platform of the
# template is "Intel" for a 32-bit package.
if(CPACK_TARVEX_MSI_WIN64 STREQUAL "yes")
    set(_platform x64)
else()
    set(_platform Intel)
endif()
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${_at_commit_time} "${CPACK_TARVEX_MSIBUILD}" "${_msi}"
        -s "Tarvex ${CPACK_PACKAGE_VERSION}" "${CPACK_PACKAGE_VENDOR}" "${_platform};1033" "{${_package_code}}"
    COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND "${CPACK_TARVEX_SIGN}" "${_msi}" COMMAND_ERROR_IS_FATAL ANY)
set(CPACK_EXTERNAL_BUILT_PACKAGES "${_msi}")

# The zip is in place by now (cpack makes it first); the MSI is copied beside
# it after this script.
set(_sums "")
foreach(_package "${CPACK_PACKAGE_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}.zip" "${_msi}")
    if(EXISTS "${_package}")
        file(SHA256 "${_package}" _hash)
        get_filename_component(_name "${_package}" NAME)
        string(APPEND _sums "${_hash}  ${_name}\n")
    endif()
endforeach()
file(WRITE "${CPACK_PACKAGE_DIRECTORY}/SHA256SUMS" "${_sums}")
