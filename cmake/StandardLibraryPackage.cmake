# The Debian package of the C++ standard library's headers and library that the compiler builds
# against, which a program built against the static library needs: the package that owns the
# library file the compiler links (libstdc++-12-dev for g++ 12, libc++-dev under -stdlib=libc++),
# so that it matches the compiler that built the library, whose objects need that library's ABI.
# Sets PATHTREE_STANDARD_LIBRARY_PACKAGE; empty, with a warning, where no package owns the file.
set(standard_library libstdc++.so)
if(CMAKE_CXX_FLAGS MATCHES "-stdlib=libc\\+\\+")
  set(standard_library libc++.so)
endif()
separate_arguments(compiler_flags UNIX_COMMAND "${CMAKE_CXX_FLAGS}")
execute_process(COMMAND ${CMAKE_CXX_COMPILER} ${compiler_flags} -print-file-name=${standard_library}
                OUTPUT_VARIABLE standard_library_file OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
# dpkg knows the file by its path with "..", not by where its links lead.
cmake_path(NORMAL_PATH standard_library_file)
set(PATHTREE_STANDARD_LIBRARY_PACKAGE "")
find_program(PATHTREE_DPKG_QUERY dpkg-query)
if(PATHTREE_DPKG_QUERY AND IS_ABSOLUTE "${standard_library_file}")
  execute_process(COMMAND ${PATHTREE_DPKG_QUERY} -S ${standard_library_file} OUTPUT_VARIABLE owner
                  RESULT_VARIABLE status ERROR_QUIET)
  if(status EQUAL 0 AND owner MATCHES "^([a-z0-9][a-z0-9+.-]+)(:[a-z0-9-]+)?: ")
    set(PATHTREE_STANDARD_LIBRARY_PACKAGE ${CMAKE_MATCH_1})
  endif()
endif()
if(NOT PATHTREE_STANDARD_LIBRARY_PACKAGE)
  message(WARNING "No Debian package owns ${standard_library} (\"${standard_library_file}\"): libpathtree-dev will "
                  "not name the C++ standard library it needs.")
endif()
