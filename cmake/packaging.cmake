# SPDX-License-Identifier: GPL-3.0-or-later
# Installation as a desktop application and the Debian package built from
# it with `cpack -G DEB`: the three programs, the desktop entry, the icon in
# the hicolor theme, the AppStream metadata, the KISS log file type, the
# manual pages, the built-in spacecraft definition as a file to start
# from, the example log and definition, the systemd unit of unattended live
# sessions with an example of its settings, and the copyright file and
# changelog in the places Debian expects them.

include(GNUInstallDirs)

# The package version is the product's version with a Debian revision.
set(CORVANE_PACKAGE_REVISION 1)
set(CORVANE_MAINTAINER "QX7ZB <qx7zb@corvane.example.org>")
set(CORVANE_HOMEPAGE "https://corvane.example.org")
set(CORVANE_ICON_SIZES 16 22 24 32 48 64 128 256)

set(corvane_data "${PROJECT_SOURCE_DIR}/data")
set(corvane_doc_dir "${CMAKE_INSTALL_DATAROOTDIR}/doc/corvane")
set(corvane_generated "${PROJECT_BINARY_DIR}/packaging")
# Relative to the prefix, so the package puts units into
# /usr/lib/systemd/system, where lintian wants them.
set(CORVANE_SYSTEMD_UNIT_DIR lib/systemd/system
    CACHE STRING "Folder of the systemd unit, relative to the installation prefix")
# Directories made by the installation are 0755 whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

find_program(CORVANE_GZIP gzip REQUIRED)

# Compresses `source` as Debian wants it (best compression, no name or time
# stamp in the header) into the generated folder; sets `output` to the file.
function(corvane_gzip source name output)
  set(plain "${corvane_generated}/${name}")
  add_custom_command(
    OUTPUT "${plain}.gz"
    COMMAND ${CMAKE_COMMAND} -E copy "${source}" "${plain}"
    COMMAND ${CORVANE_GZIP} -9nf "${plain}"
    DEPENDS "${source}"
    VERBATIM)
  set(${output} "${plain}.gz" PARENT_SCOPE)
endfunction()

install(TARGETS corvane-decode corvane-archive RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
set(corvane_manual_pages corvane-decode.1 corvane-archive.1)
# One live session of corvane-decode per /etc/corvane/NAME.conf; the unit
# names /usr/bin/corvane-decode, the package's place for it.
install(FILES "${corvane_data}/systemd/corvane-live@.service"
        DESTINATION ${CORVANE_SYSTEMD_UNIT_DIR})

if(CORVANE_BUILD_UI)
  install(TARGETS corvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  list(APPEND corvane_manual_pages corvane.1)
  install(FILES "${corvane_data}/corvane.desktop"
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
  install(FILES "${corvane_data}/org.example.corvane.metainfo.xml"
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)
  install(FILES "${corvane_data}/mime/corvane.xml"
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/mime/packages)

  # The icon is drawn once as SVG; the theme's fixed sizes are rendered
  # from it at build time.
  find_program(CORVANE_RSVG_CONVERT rsvg-convert REQUIRED)
  set(icon_svg "${corvane_data}/icons/corvane.svg")
  set(icon_theme "${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor")
  set(icon_pngs)
  foreach(size IN LISTS CORVANE_ICON_SIZES)
    set(png "${corvane_generated}/icons/${size}x${size}/corvane.png")
    add_custom_command(
      OUTPUT "${png}"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${corvane_generated}/icons/${size}x${size}"
      COMMAND ${CORVANE_RSVG_CONVERT} --width ${size} --height ${size} --output "${png}"
              "${icon_svg}"
      DEPENDS "${icon_svg}"
      VERBATIM)
    list(APPEND icon_pngs "${png}")
    install(FILES "${png}" DESTINATION ${icon_theme}/${size}x${size}/apps)
  endforeach()
  install(FILES "${icon_svg}" DESTINATION ${icon_theme}/scalable/apps)
  add_custom_target(corvane_icons ALL DEPENDS ${icon_pngs})
endif()

set(compressed_pages)
foreach(page IN LISTS corvane_manual_pages)
  corvane_gzip("${PROJECT_SOURCE_DIR}/docs/man/${page}" "${page}" compressed)
  list(APPEND compressed_pages "${compressed}")
  install(FILES "${compressed}" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
corvane_gzip("${corvane_data}/debian/changelog" changelog.Debian changelog)
add_custom_target(corvane_documents ALL DEPENDS ${compressed_pages} "${changelog}")

install(FILES "${changelog}" "${corvane_data}/debian/copyright" DESTINATION ${corvane_doc_dir})
install(FILES "${PROJECT_SOURCE_DIR}/examples/example.kss"
              "${PROJECT_SOURCE_DIR}/examples/definition-example.yaml"
              "${corvane_data}/systemd/corvane-live.conf"
        DESTINATION ${corvane_doc_dir}/examples)
install(FILES "${PROJECT_SOURCE_DIR}/definitions/pacsat-mbl.yaml"
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/corvane/definitions)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvane)
set(CPACK_PACKAGE_VENDOR QX7ZB)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${CORVANE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "PACSAT boot loader telemetry decoder for KISS logs")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${CORVANE_PACKAGE_REVISION})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CORVANE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${CORVANE_HOMEPAGE}")
# Dependencies come from the libraries the programs link, as dpkg-shlibdeps
# finds them; Corvane's own libraries are linked in statically.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window needs a platform plugin, which Qt's libraries only recommend.
if(CORVANE_BUILD_UI)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-qpa-plugins)
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The long description; the synopsis line above it is the summary.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Corvane reads the receive logs that amateur-radio satellite ground stations
record from a KISS terminal node controller (.kss files) and picks out the
housekeeping telemetry that the PACSAT satellite sends while its boot loader
runs: status frames with an EDAC count and two status bytes, and short data
frames with one channel reading each.

It converts seven channels into engineering units, lets the user page
through the records, chart any channel and read the frame counts, and writes
a CSV table of the samples and a summary of the channel averages beside the
log. The corvane-decode command runs the same decode without a window; the
corvane-archive command keeps decoded logs as passes in an archive and
queries their samples, trends and limit events across passes.")
include(CPack)
