# Helpers for the subsystem targets.
#
# Every subsystem's headers are included as "<subsystem>/<file>.h".  A
# target sees them only when it links the subsystem: each subsystem
# publishes a folder of the build tree that holds a single link,
# <subsystem> -> src/<subsystem>, rather than all of src/.

# The shared types of include/tarven/, seen by every subsystem.
add_library(tarven_types INTERFACE)
target_include_directories(tarven_types INTERFACE ${PROJECT_SOURCE_DIR}/include)

# tarven_subsystem(ROOM SOURCES... DEPENDS targets...) makes the static
# library of src/ROOM from its sources, publishing its headers and linking
# the targets it depends on.  A room of a room (import/csv) is the library
# tarven_import_csv, its headers included as "import/csv/<file>.h".
function(tarven_subsystem room)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  string(REPLACE "/" "_" name ${room})
  set(target tarven_${name})
  add_library(${target} STATIC ${ARG_SOURCES})
  set(published ${PROJECT_BINARY_DIR}/published/${name})
  get_filename_component(parent ${published}/${room} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${room} ${published}/${room} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${published})
  target_link_libraries(${target} PUBLIC tarven_types ${ARG_DEPENDS})
endfunction()
