# What a user installs: the install rules of the printer and its desktop integration, and the CPack
# settings of the two Debian packages and the distribution archive. The files themselves are in
# packaging/.
#
# Components: "ledgra" (the printer), "progman" (the program-group service, whose install rules are
# in platform/progman) and "dist" (the distribution folder; only the archive holds it, so a plain
# `cmake --install` leaves it out).
set(LEDGRA_APP_ID org.ledgra.Ledgra)
set(LEDGRA_MAINTAINER "Ledgra Music Software <support@ledgra.example>")
set(LEDGRA_HOMEPAGE "https://www.ledgra.example/")
set(packaging_src ${PROJECT_SOURCE_DIR}/packaging)
set(packaging_bin ${PROJECT_BINARY_DIR}/packaging)

find_program(RSVG_CONVERT rsvg-convert REQUIRED)
find_program(GZIP gzip REQUIRED)

# The icon's bitmaps for desktops and stores that do not draw SVG.
set(icon_svg ${packaging_src}/${LEDGRA_APP_ID}.svg)
set(generated)
foreach(size 48 256)
  set(png ${packaging_bin}/icons/${size}x${size}/${LEDGRA_APP_ID}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${packaging_bin}/icons/${size}x${size}
    COMMAND ${RSVG_CONVERT} --width ${size} --height ${size} --output ${png} ${icon_svg}
    DEPENDS ${icon_svg}
    COMMENT "Rendering the ${size} px icon"
    VERBATIM)
  list(APPEND generated ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          COMPONENT ledgra)
endforeach()

# Manual pages and the changelog go compressed, without a time stamp, as Debian ships them.
foreach(page ledgra.1 ledgra-progman.8 changelog)
  add_custom_command(OUTPUT ${packaging_bin}/${page}.gz
    COMMAND ${GZIP} -9nc ${packaging_src}/${page} > ${packaging_bin}/${page}.gz
    DEPENDS ${packaging_src}/${page}
    VERBATIM)
  list(APPEND generated ${packaging_bin}/${page}.gz)
endforeach()
add_custom_target(packaging_files ALL DEPENDS ${generated})

# The copyright file carries the licence text of the distribution, in Debian's machine-readable
# format: a continuation line per text line, " ." for an empty one.
set(licence ${PROJECT_SOURCE_DIR}/install/dist/License.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${licence})
file(STRINGS ${licence} licence_lines)
set(LICENSE_BODY "")
foreach(line IN LISTS licence_lines)
  string(STRIP "${line}" stripped)
  if(stripped STREQUAL "")
    string(APPEND LICENSE_BODY " .\n")
  else()
    string(APPEND LICENSE_BODY " ${line}\n")
  endif()
endforeach()
string(REGEX REPLACE "\n$" "" LICENSE_BODY "${LICENSE_BODY}")
configure_file(${packaging_src}/copyright.in ${packaging_bin}/copyright @ONLY)

# The printer keeps its target name in the build tree (scripts and the distribution use it) and is
# installed under the lower-case command name; installing the target, not its file, lets CMake
# strip it for the packages.
install(TARGETS Ledgra RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ledgra)
install(CODE "
  file(RENAME \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:Ledgra>\"
              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/ledgra\")
  " COMPONENT ledgra)
# Stripped as Debian strips (dh_strip): without the compiler's notes either. The rule runs after
# the install rules of the subdirectories, so the program is in place.
find_program(LEDGRA_STRIP NAMES ${CMAKE_STRIP} strip REQUIRED)
function(ledgra_strip_installed component path)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${LEDGRA_STRIP}\" --remove-section=.comment --remove-section=.note
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${path}\"
                              COMMAND_ERROR_IS_FATAL ANY)
    endif()
    " COMPONENT ${component})
endfunction()
ledgra_strip_installed(ledgra ${CMAKE_INSTALL_BINDIR}/ledgra)
ledgra_strip_installed(progman ${CMAKE_INSTALL_LIBEXECDIR}/ledgra-progman)
# Relocations read-only before the program runs, as Debian's hardened builds link.
target_link_options(Ledgra PRIVATE LINKER:-z,relro LINKER:-z,now)
target_link_options(ledgra-progman PRIVATE LINKER:-z,relro LINKER:-z,now)

install(FILES ${packaging_src}/${LEDGRA_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        COMPONENT ledgra)
install(FILES ${icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        COMPONENT ledgra)
install(FILES ${packaging_src}/${LEDGRA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        COMPONENT ledgra)
install(FILES ${packaging_bin}/ledgra.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ledgra)
install(FILES ${packaging_bin}/ledgra-progman.8.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man8
        COMPONENT progman)
# Each package has its own documentation folder, as Debian wants.
install(FILES ${packaging_bin}/copyright ${packaging_bin}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/ledgra COMPONENT ledgra)
install(FILES ${packaging_bin}/copyright ${packaging_bin}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/ledgra-progman COMPONENT progman)

# The archive's folder is build/dist as it is, compressed files and permissions included.
set(LEDGRA_DIST_ARCHIVE_NAME Ledgra-${PROJECT_VERSION}-dist)
install(DIRECTORY ${LEDGRA_DIST_DIR}/ DESTINATION ${LEDGRA_DIST_ARCHIVE_NAME} USE_SOURCE_PERMISSIONS
        COMPONENT dist EXCLUDE_FROM_ALL)

# CPack: one run makes the two Debian packages and the archive. Settings that differ between the
# generators are in the per-generator file (CPackGenerators.cmake).
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_PACKAGE_NAME ledgra)
set(CPACK_PACKAGE_VENDOR "Ledgra Music Software")
set(CPACK_PACKAGE_CONTACT "${LEDGRA_MAINTAINER}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${LEDGRA_HOMEPAGE}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
# The service file names the program where the package puts it, so the install runs with the real
# prefix below a staging DESTDIR.
set(CPACK_SET_DESTDIR ON)
set(CPACK_PROJECT_CONFIG_FILE ${packaging_bin}/CPackGenerators.cmake)
configure_file(${packaging_src}/CPackGenerators.cmake.in ${packaging_bin}/CPackGenerators.cmake @ONLY)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${LEDGRA_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_LEDGRA_PACKAGE_NAME ledgra)
# libcups is opened by name at the first print, so dpkg-shlibdeps cannot see it.
set(CPACK_DEBIAN_LEDGRA_PACKAGE_DEPENDS "libcups2")
set(CPACK_DEBIAN_LEDGRA_PACKAGE_RECOMMENDS "cups-daemon | cups-client")
set(CPACK_COMPONENT_LEDGRA_DESCRIPTION "printer of blank music score sheets
Ledgra prints blank music score paper: pages ruled with staves of five lines,
ready for you to write your music on, spread evenly over the printable area
of whatever paper the printer holds.

It prints full scores (12 staves to the page) or short scores (5 pairs of
staves, for piano, organ, harp or choir), runs of 1 to 500 sheets with each
sheet a print job of its own, and stave lines 1 to 10 printer dots wide.
Printing goes through the system's CUPS print service.")
set(CPACK_DEBIAN_PROGMAN_PACKAGE_NAME ledgra-progman)
set(CPACK_DEBIAN_PROGMAN_PACKAGE_DEPENDS "default-dbus-session-bus | dbus-session-bus")
set(CPACK_DEBIAN_PROGMAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_COMPONENT_PROGMAN_DESCRIPTION "program groups in the desktop menu for the Ledgra installer
The Ledgra distribution comes with an installer that asks the desktop, at
the end of an installation, for a program group: a Ledgra submenu of the
applications menu with entries for the program and its texts.

This package answers that request. The user's D-Bus session bus starts the
service when the installer asks; it writes the user's own menu files, so
nothing outside the home directory changes.")

include(CPack)

add_subdirectory(${packaging_src}/tests)
