# The project's warnings, set per target so that a consumer building the library into its own
# project keeps its own flags.
function(pathtree_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(PATHTREE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
