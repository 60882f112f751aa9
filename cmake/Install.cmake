# Installing the programs, the library for other programs to link (headers, a CMake package and
# a pkg-config file), and packaging them for Debian with CPack in three packages: the converter
# alone (no Qt, for a machine without a display), the window, and the library for developers.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)
find_program(GZIP gzip REQUIRED)

# Every package's own folder under share/doc holds the machine-readable copyright file and the
# changelog, compressed as Debian's policy asks.
set(PATHTREE_CHANGELOG_GZ ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
add_custom_command(
  OUTPUT ${PATHTREE_CHANGELOG_GZ}
  COMMAND ${GZIP} -9n < ${PROJECT_SOURCE_DIR}/data/changelog > ${PATHTREE_CHANGELOG_GZ}
  DEPENDS ${PROJECT_SOURCE_DIR}/data/changelog
  VERBATIM)
add_custom_target(pathtree-changelog ALL DEPENDS ${PATHTREE_CHANGELOG_GZ})
function(pathtree_install_package_docs component package)
  install(FILES ${PROJECT_SOURCE_DIR}/data/copyright ${PATHTREE_CHANGELOG_GZ}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endfunction()

# The window program, when it is built, with its desktop entry, icon and manual page.
if(TARGET pathtree)
  install(TARGETS pathtree RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT window)
  install(FILES ${PROJECT_SOURCE_DIR}/data/pathtree.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
          COMPONENT window)
  install(FILES ${PROJECT_SOURCE_DIR}/data/pathtree.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT window)
  install(FILES ${PATHTREE_WINDOW_MAN_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT window)
  pathtree_install_package_docs(window pathtree)
endif()

# The converter with its manual page and its completions, each where its shell looks for it.
install(TARGETS pathtree-outline RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT converter)
install(FILES ${PATHTREE_OUTLINE_MAN_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT converter)
install(FILES ${PATHTREE_COMPLETIONS}/bash/pathtree-outline
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions COMPONENT converter)
install(FILES ${PATHTREE_COMPLETIONS}/zsh/_pathtree-outline
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions COMPONENT converter)
install(FILES ${PATHTREE_COMPLETIONS}/fish/pathtree-outline.fish
        DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d COMPONENT converter)
pathtree_install_package_docs(converter pathtree-outline)

# The library, with the headers a consumer includes as <pathtree/X.h>. Those in detail/ are
# there only because a public class holds one of their types.
set_target_properties(outline PROPERTIES OUTPUT_NAME pathtree-outline)
install(TARGETS outline EXPORT PathTreeTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
set(PATHTREE_PUBLIC_HEADERS pathtree.h Errors.h ListTree.h MemoryBudget.h OutlineBuilder.h OutlineLoader.h PathCode.h SegmentText.h
    StringStream.h TextCompare.h ThreadCount.h TreeNodes.h)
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

pathtree_install_package_docs(dev libpathtree-dev)

# When the install strips (cpack, cmake --install --strip), the files are stripped as Debian's
# dh_strip does: the programs, which CMake strips of their symbols, also of the compiler's
# .comment and .note sections; the static library only of those and of its debugging sections,
# since it needs its symbol table.
function(pathtree_strip_as_debian file component)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" ${ARGN} --remove-section=.comment --remove-section=.note
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${file}\"
                      COMMAND_ERROR_IS_FATAL ANY)
    endif()" COMPONENT ${component})
endfunction()
if(TARGET pathtree)
  pathtree_strip_as_debian(${CMAKE_INSTALL_BINDIR}/pathtree window)
endif()
pathtree_strip_as_debian(${CMAKE_INSTALL_BINDIR}/pathtree-outline converter)
pathtree_strip_as_debian(${CMAKE_INSTALL_LIBDIR}/libpathtree-outline.a dev --strip-debug --enable-deterministic-archives)

set(CPACK_PACKAGE_NAME pathtree)
set(CPACK_PACKAGE_VENDOR "Path tree developers")
set(CPACK_PACKAGE_CONTACT "Path tree maintainers <maintainers@pathtree.dev>")
set(CPACK_DEBIAN_PACKAGE_SOURCE pathtree)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
# Library dependencies (the C++ runtime, and Qt 6 for the window) are read off the built programs;
# cpack refuses to make the packages without the tools that read them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/PackageChecks.cmake)

# The first line of a description is the package's synopsis; a line of one "." parts paragraphs.
set(CPACK_DEBIAN_CONVERTER_PACKAGE_NAME pathtree-outline)
set(CPACK_DEBIAN_CONVERTER_PACKAGE_SECTION utils)
# Up to 0.1 the converter came in the window's package; it takes its files over from there.
set(CPACK_DEBIAN_CONVERTER_PACKAGE_BREAKS "pathtree (<< 0.2)")
set(CPACK_DEBIAN_CONVERTER_PACKAGE_REPLACES "pathtree (<< 0.2)")
set(CPACK_DEBIAN_CONVERTER_DESCRIPTION "turn hierarchical path codes into an outline or a tree
pathtree-outline reads path codes such as 1-2-2-1, one a line, from files or
standard input, and writes the tree that they form: as an indented outline,
one line per node with its depth in leading tabs, or drawn as tree(1) draws,
or as the path code of every node. It also checks and converts outline text.
It behaves as a Unix filter and needs no display: it uses neither Qt nor X.
.
The package holds the program, its manual page and its completions for bash,
zsh and fish.")

set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME pathtree)
set(CPACK_DEBIAN_WINDOW_PACKAGE_SECTION utils)
# The SVG icon engine and the font that stands in for the layout's are loaded at run time, so
# they are named.
set(CPACK_DEBIAN_WINDOW_PACKAGE_DEPENDS "libqt6svg6, fonts-liberation2")
set(CPACK_DEBIAN_WINDOW_DESCRIPTION "window that shows the tree of a list of path codes
pathtree is a small Qt desktop program: a window with a list of path codes
such as 1-2-2-1 and a tree view. Pressing its button turns the codes into an
indented outline and fills the tree from it. Screen readers read the list, the
tree and each node's level through AT-SPI.
.
The command-line converter is in the package pathtree-outline.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME libpathtree-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
# The library was packaged as pathtree-dev before.
set(CPACK_DEBIAN_DEV_PACKAGE_CONFLICTS pathtree-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_REPLACES pathtree-dev)
# A program built against the static library links the C++ standard library it was built with.
include(${PROJECT_SOURCE_DIR}/cmake/StandardLibraryPackage.cmake)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "${PATHTREE_STANDARD_LIBRARY_PACKAGE}")
set(CPACK_DEBIAN_DEV_DESCRIPTION "C++ library that turns path codes into an outline and a tree
libpathtree-outline splits hierarchical path codes such as 1-2-2-1 into their
segments, writes the indented outline that a list of codes forms, and loads
outline text into a tree of nodes, as the programs pathtree and
pathtree-outline do. It needs only the C++20 standard library and the C
locale functions: no Qt.
.
The package holds the static library, its headers under include/pathtree, a
CMake package (find_package(PathTree)) and a pkg-config file
(pathtree-outline).")

set(CPACK_COMPONENTS_ALL converter dev)
if(TARGET pathtree)
  list(APPEND CPACK_COMPONENTS_ALL window)
endif()
include(CPack)
