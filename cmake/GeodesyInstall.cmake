# What `cmake --install` puts where (GNUInstallDirs: bin/, the multiarch
# lib/ folder under /usr, include/). The deliverables are listed here, in one
# place: the programs, and the shared libraries with their C headers.
include(GNUInstallDirs)

# Programs: the main program and the stand-alone construction program.
set(GEODESY_PROGRAMS geodesy Zemlar)

# Installed programs find our shared libraries relative to their own folder,
# so any prefix works; in a system library folder the loader finds them
# anyway and no run path is written.
file(RELATIVE_PATH geodesy_bin_to_lib ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
if(NOT CMAKE_INSTALL_FULL_LIBDIR IN_LIST CMAKE_PLATFORM_IMPLICIT_LINK_DIRECTORIES
   AND NOT CMAKE_INSTALL_FULL_LIBDIR IN_LIST CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES)
  set_target_properties(${GEODESY_PROGRAMS} PROPERTIES INSTALL_RPATH "$ORIGIN/${geodesy_bin_to_lib}")
endif()

install(TARGETS ${GEODESY_PROGRAMS}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Shared libraries loaded by other programs, and the C headers that declare
# their exports. They keep the plain names their callers load (no version
# suffix).
install(TARGETS Kvotel zemlar
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

# The link's wire format, for whoever writes the GIS's side of the link
# (share/doc/geodesy/ under the prefix).
install(FILES ${PROJECT_SOURCE_DIR}/platform/dde/PROTOCOL.md
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
