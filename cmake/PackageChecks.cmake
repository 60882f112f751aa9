# Read by cpack before it makes each kind of package (CPACK_PROJECT_CONFIG_FILE). A Debian
# package's Depends are read off its programs by dpkg-shlibdeps, which finds them with file;
# without dpkg-shlibdeps CPack would make the packages all the same, depending on nothing, so
# cpack stops instead and names what to install.
# A file that cannot be run is not the tool.
cmake_policy(SET CMP0109 NEW)
if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_DEBIAN_PACKAGE_SHLIBDEPS)
  foreach(tool_and_package "dpkg-shlibdeps;dpkg-dev" "file;file")
    list(GET tool_and_package 0 tool)
    list(GET tool_and_package 1 package)
    find_program(PATHTREE_${tool}_FOUND ${tool})
    if(NOT PATHTREE_${tool}_FOUND)
      message(FATAL_ERROR "cpack -G DEB needs ${tool}, from the Debian package ${package}, to read the packages' "
                          "dependencies off their programs; install it (scripts/package does), then run cpack again.")
    endif()
  endforeach()
endif()
