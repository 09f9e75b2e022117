# The tests of a sanitizer build (SKALO_SANITIZE). Every process of a test, the programs it starts
# (skalodesk, pagereader) included, writes what the sanitizers find into one folder, where no
# test's standard error can lose it; the test sanitizer_reports runs after all others and fails,
# showing the reports, when that folder holds any.

set(SKALO_SANITIZER_REPORTS ${CMAKE_BINARY_DIR}/sanitizer-reports)
set(_skalo_report "log_path=${SKALO_SANITIZER_REPORTS}/report:log_exe_name=1")
list(APPEND SKALO_TEST_ENVIRONMENT
  "ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:${_skalo_report}"
  "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/leaks.supp:print_suppressions=0:${_skalo_report}"
  "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:${_skalo_report}")
# The checked programs run several times slower.
set(SKALO_TEST_PROPERTIES TIMEOUT 3000 FIXTURES_REQUIRED sanitizer_reports)

add_test(NAME sanitizer_reports_cleared
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${SKALO_SANITIZER_REPORTS})
set_tests_properties(sanitizer_reports_cleared PROPERTIES FIXTURES_SETUP sanitizer_reports)
add_test(NAME sanitizer_reports
  COMMAND ${CMAKE_COMMAND} -DREPORTS=${SKALO_SANITIZER_REPORTS}
    -P ${CMAKE_CURRENT_LIST_DIR}/CheckReports.cmake)
set_tests_properties(sanitizer_reports PROPERTIES FIXTURES_CLEANUP sanitizer_reports)
