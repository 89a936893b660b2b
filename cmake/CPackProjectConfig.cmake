# Read by cpack before it runs each generator: every package of one commit
# is dated with the same time, SOURCE_DATE_EPOCH, which strip (the programs'
# PE time stamp), the staged files' dates and the installer take from the
# environment.
include("${CMAKE_CURRENT_LIST_DIR}/SourceDateEpoch.cmake")
if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
    tarvex_source_date_epoch(_tarvex_epoch "${CPACK_TARVEX_SOURCE_DIR}")
    set(ENV{SOURCE_DATE_EPOCH} "${_tarvex_epoch}")
endif()
