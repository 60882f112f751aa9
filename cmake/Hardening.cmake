# The hardening that Debian builds its packages with (dpkg-buildflags' "hardening=+all" on amd64
# but for the flags the compiler already defaults to): buffer checks in the C library's string
# and memory functions, stack protectors, a position-independent program that the loader places
# at random, and relocations resolved at start and then made read-only. For the project's own
# targets only: a consumer of the installed library keeps its own flags. Off under the sanitizers
# and the fuzzer, whose runtimes replace the checked functions, and without optimisation, which
# the buffer checks need.
option(PATHTREE_HARDENING "Build with Debian's hardening flags" ON)

if(PATHTREE_HARDENING AND NOT PATHTREE_SANITIZE AND NOT PATHTREE_TSAN AND NOT PATHTREE_FUZZ AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  # A compiler that defines _FORTIFY_SOURCE itself would warn of the definition again.
  add_compile_options(-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2 -fstack-protector-strong)
  add_link_options(-Wl,-z,relro,-z,now)
endif()
