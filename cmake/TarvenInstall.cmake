# What `cmake --install build [--prefix P]` puts under the prefix (P is
# /usr/local unless given):
#   P/bin/               tarven, tarven-network, tarven-import
#   P/share/man/man1/    a man page of each, made from its --help
#   the Python package   tarven with its compiled module, where P's Python
#                        finds it (with TARVEN_PYTHON, src/python/)
include(GNUInstallDirs)
set(tarven_programs tarven tarven-network tarven-import)
install(TARGETS ${tarven_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)

# The man pages are made at every build of a program by help2man from the
# program's own --help and --version (cmake/man_help.sh lays the help text
# out as help2man reads it), so they always tell the options the program
# has.  Not in the sanitizer and fuzz builds, which are never installed.
find_program(TARVEN_HELP2MAN help2man)
if(TARVEN_SANITIZE OR TARVEN_FUZZ)
  return()
endif()
if(NOT TARVEN_HELP2MAN)
  message(STATUS "help2man not found: no man pages are made or installed "
                 "(tools/deps.sh installs it)")
  return()
endif()
set(tarven_program_summaries
    "harmonic analysis of climatological station series"
    "run tarven over a station network of any size, locally or on Slurm"
    "turn CSV, GHCN-M and NetCDF station data into tarven run folders")
set(man_folder ${PROJECT_BINARY_DIR}/man)
set(man_pages "")
foreach(program summary IN ZIP_LISTS tarven_programs tarven_program_summaries)
  set(page ${man_folder}/${program}.1)
  add_custom_command(
    OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${man_folder}
    COMMAND ${TARVEN_HELP2MAN} --no-info --section=1 --name=${summary} --help-option=--help
            --output=${page} "/bin/sh ${PROJECT_SOURCE_DIR}/cmake/man_help.sh $<TARGET_FILE:${program}>"
    DEPENDS ${program} ${PROJECT_SOURCE_DIR}/cmake/man_help.sh
    COMMENT "Man page of ${program}"
    VERBATIM)
  list(APPEND man_pages ${page})
endforeach()
add_custom_target(tarven_man_pages ALL DEPENDS ${man_pages})
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT man)
