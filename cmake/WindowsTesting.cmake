# The Windows tests run under wine in one prefix of their own, made fresh
# before the first test of a run and removed after the last.
set(TARVEX_WINE_ROOT "${CMAKE_BINARY_DIR}/wine-test")

add_test(NAME wine.prefix.create COMMAND ${PROJECT_SOURCE_DIR}/tools/wine-prefix create ${TARVEX_WINE_ROOT})
add_test(NAME wine.prefix.remove COMMAND ${PROJECT_SOURCE_DIR}/tools/wine-prefix remove ${TARVEX_WINE_ROOT})
set_tests_properties(wine.prefix.create PROPERTIES FIXTURES_SETUP wine TIMEOUT 300)
set_tests_properties(wine.prefix.remove PROPERTIES FIXTURES_CLEANUP wine TIMEOUT 120)

# Runs a test (its command under tools/wine-run) in that prefix. One at a
# time: a GUI program started while another test's display-less wine server
# lives would attach to it and show no window.
function(tarvex_wine_test name)
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "TARVEX_WINE_ROOT=${TARVEX_WINE_ROOT}")
    set_property(TEST ${name} APPEND PROPERTY FIXTURES_REQUIRED wine)
    set_property(TEST ${name} APPEND PROPERTY RESOURCE_LOCK wine)
endfunction()
