# The Windows package: Tarvex-<version>-win64.zip with both programs
# (stripped), a short README and the licence of the statically linked pugixml.
install(FILES ${PROJECT_SOURCE_DIR}/winapp/README.txt DESTINATION .)
install(FILES ${TARVEX_PUGIXML_LICENSE} DESTINATION . RENAME LICENSE-pugixml.txt)

set(CPACK_PACKAGE_NAME Tarvex)
set(CPACK_PACKAGE_VENDOR "Tarvex")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME "Tarvex-${PROJECT_VERSION}-win64")
set(CPACK_GENERATOR ZIP)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
include(CPack)
