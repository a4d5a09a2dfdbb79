# geodesy_add_test(NAME name SOURCES ... LIBS ... [TIMEOUT s] [LABELS ...])
# Every test runs through run-test.sh: its own 0700 runtime folder, offscreen Qt,
# standard input from /dev/null, and a time limit of its own: a guard against a hang, generous enough for a
# machine whose every core is busy twice over.
set(GEODESY_TEST_RUNNER ${CMAKE_CURRENT_LIST_DIR}/run-test.sh)

function(geodesy_add_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS;ARGS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} geodesy_test_support)
  add_test(NAME ${T_NAME} COMMAND ${GEODESY_TEST_RUNNER} $<TARGET_FILE:${T_NAME}> ${T_ARGS})
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT})
  if(T_LABELS)
    set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()

# A folder's tests/ is built unless GEODESY_TESTS is off (the start command
# builds the program alone and needs none of the test dependencies).
option(GEODESY_TESTS "Build the tests" ON)
macro(geodesy_add_tests)
  geodesy_test_headers(tests)
  if(GEODESY_TESTS)
    add_subdirectory(tests)
  endif()
endmacro()
