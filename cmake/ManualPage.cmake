include_guard(GLOBAL)
find_program(SCDOC scdoc REQUIRED)
find_program(GZIP gzip REQUIRED)

# Makes the manual page NAME.SECTION from its scdoc source NAME.SECTION.scd beside the calling
# CMakeLists.txt, at build time: the roff text for the tests to read, and beside it NAME.SECTION.gz
# to install, compressed as Debian's policy asks (gzip -9n: best compression, no file name or time
# stamp, so that the same page always gives the same bytes). Sets <VARIABLE> in the caller's scope
# to the roff file's path and <VARIABLE>_GZ to the compressed one's.
function(pathtree_manual_page page variable)
  set(source ${CMAKE_CURRENT_SOURCE_DIR}/${page}.scd)
  set(roff ${CMAKE_CURRENT_BINARY_DIR}/${page})
  add_custom_command(
    OUTPUT ${roff} ${roff}.gz
    COMMAND ${SCDOC} < ${source} > ${roff}
    COMMAND ${GZIP} -9n < ${roff} > ${roff}.gz
    DEPENDS ${source}
    COMMENT "Making the manual page ${page}"
    VERBATIM)
  string(REPLACE "." "-" target "${page}-man")
  add_custom_target(${target} ALL DEPENDS ${roff} ${roff}.gz)
  set(${variable} ${roff} PARENT_SCOPE)
  set(${variable}_GZ ${roff}.gz PARENT_SCOPE)
endfunction()
