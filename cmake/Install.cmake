# Installing the programs, the library for other programs to link (headers, a CMake package and
# a pkg-config file), and packaging them for Debian with CPack: the programs in one package, the
# library in a -dev package.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The window program, when it is built.
if(TARGET pathtree)
  install(TARGETS pathtree RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
  install(FILES ${PROJECT_SOURCE_DIR}/data/pathtree.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
          COMPONENT runtime)
  install(FILES ${PROJECT_SOURCE_DIR}/data/pathtree.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT runtime)
endif()

# The converter and its manual page.
install(TARGETS pathtree-outline RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
install(FILES ${PATHTREE_OUTLINE_MAN} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT runtime)

# The library, with the headers a consumer includes as <pathtree/X.h>. Those in detail/ are
# there only because a public class holds one of their types.
set_target_properties(outline PROPERTIES OUTPUT_NAME pathtree-outline)
install(TARGETS outline EXPORT PathTreeTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
set(PATHTREE_PUBLIC_HEADERS pathtree.h Errors.h MemoryBudget.h OutlineBuilder.h OutlineLoader.h PathCode.h
    StringStream.h TextCompare.h TreeNodes.h)
set(PATHTREE_DETAIL_HEADERS BlockArray.h TextStore.h)
list(TRANSFORM PATHTREE_PUBLIC_HEADERS PREPEND ${PROJECT_SOURCE_DIR}/include/pathtree/)
list(TRANSFORM PATHTREE_DETAIL_HEADERS PREPEND ${PROJECT_SOURCE_DIR}/include/pathtree/detail/)
install(FILES ${PATHTREE_PUBLIC_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/pathtree COMPONENT dev)
install(FILES ${PATHTREE_DETAIL_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/pathtree/detail COMPONENT dev)

# find_package(PathTree CONFIG) gives PathTree::outline.
set(PATHTREE_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/PathTree)
install(EXPORT PathTreeTargets NAMESPACE PathTree:: DESTINATION ${PATHTREE_CMAKEDIR} COMPONENT dev)
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/PathTreeConfig.cmake
     "include(\"\${CMAKE_CURRENT_LIST_DIR}/PathTreeTargets.cmake\")\n")
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/PathTreeConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/PathTreeConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/PathTreeConfigVersion.cmake
        DESTINATION ${PATHTREE_CMAKEDIR} COMPONENT dev)

# pkg-config --cflags --libs pathtree-outline. The prefix is found from the file's own place, so
# that the package works under whatever prefix it is installed.
string(REGEX REPLACE "[^/]+" ".." PATHTREE_PC_UP "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
configure_file(${PROJECT_SOURCE_DIR}/cmake/pathtree-outline.pc.in ${CMAKE_CURRENT_BINARY_DIR}/pathtree-outline.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/pathtree-outline.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
        COMPONENT dev)

set(CPACK_PACKAGE_NAME pathtree)
set(CPACK_PACKAGE_VENDOR "Path tree developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Turns hierarchical path codes into a tree")
set(CPACK_PACKAGE_CONTACT "Path tree developers <pathtree@localhost>")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime dev)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME pathtree)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_DEV_PACKAGE_NAME pathtree-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEV_DESCRIPTION "The path code conversion as a C++ static library, with headers, a CMake package and a pkg-config file")
# Library dependencies (Qt 6 and the C++ runtime) are read off the built programs; the SVG icon
# engine and the font that stands in for the layout's are loaded at run time, so they are named.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(TARGET pathtree)
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "libqt6svg6, fonts-liberation2")
endif()
include(CPack)
