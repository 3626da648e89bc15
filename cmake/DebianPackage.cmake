# `cpack -G DEB` in the build folder makes a Debian package of what
# `cmake --install` puts in place.
set(CPACK_PACKAGE_NAME ilustracije)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer for one text file and its lines")
# One line of the package's description a line here, each short enough for
# dpkg's and lintian's 80 columns.
set(CPACK_PACKAGE_DESCRIPTION "Shows the whole text of ilustracije.txt, in the folder proba of
drive C: (on Linux, of the Wine prefix), in a text box, and each of its lines
as an item of a list beside it, with the highest line index under the text.
The text is read as Windows-1250 and is never written back.")
set(CPACK_PACKAGE_CONTACT "${ILUSTRACIJE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${ILUSTRACIJE_HOMEPAGE}")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
# The package carries the program without its debugging information.
set(CPACK_STRIP_FILES ON)
# Libraries come from the binary. The X11 platform plug-in is in libqt6gui6,
# which the binary needs anyway; Wayland's is in qt6-wayland, and without it
# a Wayland session runs the program through XWayland. Qt's catalogues
# translate what Qt shows.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/DebianPackageTools.cmake)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, qt6-translations-l10n")

# What Debian asks of every package: its licence in a machine-readable
# copyright file, its changelog and its manual page, the last two compressed
# the same way on every build.
execute_process(COMMAND date -R -u -d "${ILUSTRACIJE_RELEASE_DATE}T12:00:00Z"
                OUTPUT_VARIABLE ILUSTRACIJE_RELEASE_DATE_RFC2822
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(package_files ${PROJECT_BINARY_DIR}/packaging)
configure_file(packaging/copyright.in ${package_files}/copyright @ONLY)
configure_file(packaging/changelog.in ${package_files}/changelog @ONLY)
configure_file(packaging/ilustracije.1.in ${package_files}/ilustracije.1 @ONLY)
set(compressed)
foreach(name IN ITEMS changelog ilustracije.1)
    add_custom_command(OUTPUT ${package_files}/${name}.gz
        COMMAND gzip -9nc ${package_files}/${name} > ${package_files}/${name}.gz
        DEPENDS ${package_files}/${name} VERBATIM)
    list(APPEND compressed ${package_files}/${name}.gz)
endforeach()
add_custom_target(package_files ALL DEPENDS ${compressed})
install(FILES ${package_files}/copyright ${package_files}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${package_files}/ilustracije.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
include(CPack)
