# Installing the program as a desktop application, and packaging it for Debian with CPack.
include(GNUInstallDirs)

install(TARGETS pathtree RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/data/pathtree.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/data/pathtree.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(CPACK_PACKAGE_NAME pathtree)
set(CPACK_PACKAGE_VENDOR "Path tree developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Turns hierarchical path codes into a tree")
set(CPACK_PACKAGE_CONTACT "Path tree developers <pathtree@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Library dependencies (Qt 6 and the C++ runtime) are read off the built program; the SVG icon
# engine and the font that stands in for the layout's are loaded at run time, so they are named.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, fonts-liberation2")
include(CPack)
