# Where things are installed, decided before any package that a folder finds (Qt's includes
# GNUInstallDirs) can decide it. The library goes into Debian's multiarch folder
# (lib/x86_64-linux-gnu), where a -dev package puts it and where pkg-config and CMake look, also
# under /usr/local; -DCMAKE_INSTALL_LIBDIR=... chooses another.
if(CMAKE_LIBRARY_ARCHITECTURE AND NOT DEFINED CACHE{CMAKE_INSTALL_LIBDIR})
  set(CMAKE_INSTALL_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE} CACHE PATH "Object code libraries (lib)")
endif()
include(GNUInstallDirs)
