# Test registration shared by every folder.
# ledgra_add_gtest(NAME SOURCES ... LIBS ... [ENVIRONMENT ...]): a GoogleTest executable, run as
# one ctest case (its own output lists every test and table row).
function(ledgra_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;ENVIRONMENT;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${ARG_ENVIRONMENT}"
    LABELS "${ARG_LABELS}")
endfunction()

# ledgra_add_qtest(NAME SOURCES ... LIBS ... [ENVIRONMENT ...]): a QtTest executable run on the
# offscreen platform, so widget tests need no display.
function(ledgra_add_qtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;ENVIRONMENT;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${ARG_ENVIRONMENT}"
    LABELS "${ARG_LABELS}")
endfunction()
