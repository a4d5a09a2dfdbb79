# Include roots: each library publishes only its own headers.
#
# Headers are spelled from the repository root ("survey/geo_point.h"), but no
# target sees the repository root. Each library gets a root of its own in the
# build tree, include/<library>/, holding forwarders to the headers it owns
# and nothing else; linking a library adds its root. So a library sees its own
# headers and those of the libraries it links, and an include of anything
# else is not found.
#
# geodesy_publish_headers(<library> [FOLDERS <dir>...])
#   The library owns the header beside each of its sources and every header
#   listed among its sources. FOLDERS (relative to the current source folder,
#   "." for the folder itself) also gives it the header-only headers of those
#   folders that no library lists: in a folder two libraries share, they go
#   to the lower one. A header beside a source nobody compiles in this tree
#   (the Qt part in the fuzz tree) is published by nobody.
#
# geodesy_test_headers(<dir>...)
#   Headers shared by tests (fixtures, recording doubles), reached through
#   the target geodesy_test_support that every test links.
#
# The roots are laid out once all folders are read (a deferred call), so sources
# added after the call count too; the header folders are globbed with
# CONFIGURE_DEPENDS, so a new header-only header is picked up by the build.
set(GEODESY_INCLUDE_ROOT ${CMAKE_BINARY_DIR}/include)

function(geodesy_publish_headers lib)
  cmake_parse_arguments(P "" "" "FOLDERS" ${ARGN})
  set(folders)
  foreach(dir IN LISTS P_FOLDERS)
    cmake_path(ABSOLUTE_PATH dir BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE)
    string(REGEX REPLACE "/$" "" dir ${dir})
    list(APPEND folders ${dir})
  endforeach()
  set_property(TARGET ${lib} APPEND PROPERTY GEODESY_HEADER_FOLDERS ${folders})
  get_target_property(type ${lib} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    set(scope INTERFACE)
  else()
    set(scope PUBLIC)
  endif()
  target_include_directories(${lib} ${scope} ${GEODESY_INCLUDE_ROOT}/${lib})
  set_property(GLOBAL APPEND PROPERTY GEODESY_PUBLISHING ${lib})
endfunction()

add_library(geodesy_test_support INTERFACE)
geodesy_publish_headers(geodesy_test_support)

function(geodesy_test_headers)
  foreach(dir IN LISTS ARGN)
    cmake_path(ABSOLUTE_PATH dir BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE)
    string(REGEX REPLACE "/$" "" dir ${dir})
    set_property(TARGET geodesy_test_support APPEND PROPERTY GEODESY_HEADER_FOLDERS ${dir})
  endforeach()
endfunction()

# Runs at the end of the top folder: works out who owns which header and
# brings each root up to date (a header that moved or went leaves nothing
# behind; an unchanged forwarder is not rewritten, so nothing rebuilds).
function(geodesy_link_headers)
  get_property(libs GLOBAL PROPERTY GEODESY_PUBLISHING)
  set(claimed)
  foreach(lib IN LISTS libs)
    get_target_property(dir ${lib} SOURCE_DIR)
    get_target_property(sources ${lib} SOURCES)
    set(owned_${lib})
    foreach(src IN LISTS sources)
      if(src MATCHES "^\\$<") # generator expressions name no header of ours
        continue()
      endif()
      cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${dir} NORMALIZE)
      cmake_path(REPLACE_EXTENSION src LAST_ONLY .h OUTPUT_VARIABLE header)
      if(EXISTS ${header})
        list(APPEND owned_${lib} ${header})
        list(APPEND claimed ${header})
      endif()
    endforeach()
  endforeach()
  foreach(lib IN LISTS libs)
    get_property(folders TARGET ${lib} PROPERTY GEODESY_HEADER_FOLDERS)
    foreach(folder IN LISTS folders)
      file(GLOB headers CONFIGURE_DEPENDS ${folder}/*.h)
      foreach(header IN LISTS headers)
        cmake_path(REPLACE_EXTENSION header LAST_ONLY .cpp OUTPUT_VARIABLE source)
        if(NOT header IN_LIST claimed AND NOT EXISTS ${source})
          list(APPEND owned_${lib} ${header})
        endif()
      endforeach()
    endforeach()
    list(REMOVE_DUPLICATES owned_${lib})
    geodesy_write_forwarders(${lib} ${owned_${lib}})
  endforeach()
endfunction()

# A forwarder is a one-line header at the published spelling that includes
# the real one by a path relative to itself. The real header is then read
# from its own folder, so its includes of neighbours resolve as they always
# did.
function(geodesy_write_forwarders lib)
  set(root ${GEODESY_INCLUDE_ROOT}/${lib})
  set(wanted)
  foreach(header IN LISTS ARGN)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${header})
    set(forwarder ${root}/${rel})
    get_filename_component(parent ${forwarder} DIRECTORY)
    file(RELATIVE_PATH target ${parent} ${header})
    file(CONFIGURE OUTPUT ${forwarder}
      CONTENT "// Generated: ${rel} as the libraries that link ${lib} see it.\n#include \"${target}\"\n"
      @ONLY)
    list(APPEND wanted ${forwarder})
  endforeach()
  file(GLOB_RECURSE present LIST_DIRECTORIES false ${root}/*)
  foreach(file IN LISTS present)
    if(NOT file IN_LIST wanted)
      file(REMOVE ${file})
    endif()
  endforeach()
endfunction()

cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL geodesy_link_headers)
