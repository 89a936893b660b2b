# tarvex_source_date_epoch(<var> <source dir>): the time the packages are
# dated with, so that two builds of one commit give the same bytes:
# SOURCE_DATE_EPOCH when set, else the commit's time, else (no git) the time
# of the top CMakeLists.txt.
function(tarvex_source_date_epoch out source_dir)
    set(epoch "$ENV{SOURCE_DATE_EPOCH}")
    if(epoch STREQUAL "")
        execute_process(COMMAND git -C "${source_dir}" log -1 --format=%ct OUTPUT_VARIABLE epoch
                        OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE status)
        if(NOT status EQUAL 0 OR NOT epoch MATCHES "^[0-9]+$")
            file(TIMESTAMP "${source_dir}/CMakeLists.txt" epoch "%s" UTC)
        endif()
    endif()
    set(${out} "${epoch}" PARENT_SCOPE)
endfunction()
