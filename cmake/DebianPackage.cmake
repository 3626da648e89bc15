# `cpack -G DEB` in the build folder makes a Debian package of what
# `cmake --install` puts in place.
set(CPACK_PACKAGE_NAME ilustracije)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Viewer for one text file and its lines")
set(CPACK_PACKAGE_DESCRIPTION "Shows the whole text of ilustracije.txt in the folder proba of \
drive C: (on Linux, of the Wine prefix) in a text box, and each of its lines as an item of a \
list beside it.")
set(CPACK_PACKAGE_CONTACT "Ilustracije developers <ilustracije@localhost>")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
# Libraries come from the binary; the platform plug-ins it loads at run time
# cannot be seen in it, and without them no window opens.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The X11 platform plug-in is in libqt6gui6, which the binary needs anyway;
# Wayland's is in qt6-wayland, and without it a Wayland session runs the
# program through XWayland. Qt's catalogues translate what Qt shows.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, qt6-translations-l10n")
include(CPack)
