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

# The package build's tests are GoogleTest programs alone; what follows is for the others.
if(LEDGRA_PACKAGES_ONLY)
  return()
endif()

# ledgra_add_atspi_test(NAME SCRIPT ARGS...): a Python script that reads a program through the
# accessibility bus (AT-SPI), as a screen reader does, run under a private session bus. pyatspi
# comes from Debian's package, so the script runs on Debian's own interpreter; the shared session
# helper (tests/support/atspi_session.py) is on its path.
find_program(LEDGRA_DEBIAN_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
find_program(LEDGRA_ATSPI_BUS_LAUNCHER at-spi-bus-launcher
  PATHS /usr/libexec NO_DEFAULT_PATH REQUIRED)
find_program(LEDGRA_DBUS_RUN_SESSION dbus-run-session REQUIRED)
function(ledgra_add_atspi_test name script)
  add_test(NAME ${name}
    COMMAND ${LEDGRA_DBUS_RUN_SESSION} -- ${LEDGRA_DEBIAN_PYTHON} ${script} ${ARGN})
  set_tests_properties(${name} PROPERTIES
    # No byte-code caches in the source tree.
    ENVIRONMENT "PYTHONPATH=${PROJECT_SOURCE_DIR}/tests/support;PYTHONDONTWRITEBYTECODE=1;\
LEDGRA_ATSPI_BUS_LAUNCHER=${LEDGRA_ATSPI_BUS_LAUNCHER}"
    TIMEOUT 180 LABELS "end_to_end;atspi")
endfunction()
