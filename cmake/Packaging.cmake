# What a user installs: the install rules of the printer and its desktop integration, and the CPack
# settings of the distribution archive. The files themselves are in packaging/; the Debian packages
# are made from debian/, whose install step runs these rules.
#
# Components: "ledgra" (the printer), "progman" (the program-group service, whose install rules are
# in platform/progman) and "dist" (the distribution folder; only the archive holds it, so a plain
# `cmake --install` leaves it out).
set(LEDGRA_APP_ID org.ledgra.Ledgra)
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

# Manual pages go compressed, without a time stamp, as Debian ships them.
foreach(page ledgra.1 ledgra-progman.8)
  add_custom_command(OUTPUT ${packaging_bin}/${page}.gz
    COMMAND ${GZIP} -9nc ${packaging_src}/${page} > ${packaging_bin}/${page}.gz
    DEPENDS ${packaging_src}/${page}
    VERBATIM)
  list(APPEND generated ${packaging_bin}/${page}.gz)
endforeach()
add_custom_target(packaging_files ALL DEPENDS ${generated})

# The printer keeps its target name in the build tree (scripts and the distribution use it) and is
# installed under the lower-case command name.
install(TARGETS Ledgra RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ledgra)
install(CODE "
  file(RENAME \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:Ledgra>\"
              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/ledgra\")
  " COMPONENT ledgra)

install(FILES ${packaging_src}/${LEDGRA_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        COMPONENT ledgra)
install(FILES ${icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        COMPONENT ledgra)
install(FILES ${packaging_src}/${LEDGRA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        COMPONENT ledgra)
install(FILES ${packaging_bin}/ledgra.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ledgra)
install(FILES ${packaging_bin}/ledgra-progman.8.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man8
        COMPONENT progman)
# The pictures of the named layouts that the manual page points to; the tests' build makes them
# afresh from the program's PDF and checks these copies against them (packaging/layouts).
set(LEDGRA_LAYOUTS piano choir guitar tab)
set(layout_pictures ${LEDGRA_LAYOUTS})
list(TRANSFORM layout_pictures PREPEND ${packaging_src}/layouts/)
list(TRANSFORM layout_pictures APPEND .png)
install(FILES ${layout_pictures} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/ledgra/layouts COMPONENT ledgra)

# The archive and its distribution folder are no part of the Debian packages.
if(LEDGRA_PACKAGES_ONLY)
  return()
endif()

# The archive's folder is build/dist as it is, compressed files and permissions included.
set(LEDGRA_DIST_ARCHIVE_NAME Ledgra-${PROJECT_VERSION}-dist)
install(DIRECTORY ${LEDGRA_DIST_DIR}/ DESTINATION ${LEDGRA_DIST_ARCHIVE_NAME} USE_SOURCE_PERMISSIONS
        COMPONENT dist EXCLUDE_FROM_ALL)

# CPack makes the archive alone: the distribution folder at its top, byte for byte as the build
# assembles it (no stripping), permissions included.
set(CPACK_GENERATOR TGZ)
set(CPACK_PACKAGE_NAME ledgra)
set(CPACK_PACKAGE_VENDOR "Ledgra Music Software")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_COMPONENTS_ALL dist)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_ARCHIVE_DIST_FILE_NAME ${LEDGRA_DIST_ARCHIVE_NAME})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /)
include(CPack)

if(BUILD_TESTING)
  add_subdirectory(${packaging_src}/tests)
  add_subdirectory(${packaging_src}/layouts)
endif()
