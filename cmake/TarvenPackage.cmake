# `cpack -G DEB` in the build folder makes tarven_<version>_<arch>.deb of
# everything `cmake --install` puts under /usr (cmake/TarvenInstall.cmake).
# Its dependencies: the shared libraries the programs and the module link
# (dpkg-shlibdeps finds them: libc, NetCDF, ...), and what they load or
# import at run time, which no link records: PLplot's library with the
# drivers it carries (SVG) and its cairo drivers (PNG, PDF), and for the
# Python package the Python it is built for with numpy and pandas (xarray,
# for the grids only, is recommended).
set(CPACK_PACKAGE_NAME tarven)
set(CPACK_PACKAGE_CONTACT "tarven maintainers <maintainers@users.noreply.c-seed-54674a22.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "harmonic analysis of climatological station series")
set(CPACK_PACKAGE_DESCRIPTION
    "tarven fits one cosine wave at each frequency of a grid of bands to series of monthly "
    "values at many stations and reports R-square, amplitude, phase, F-ratio and Fisher's "
    "significance limits, with CSV tables, summaries, pictures, a page of the run and tests "
    "against red noise. tarven-network runs networks of any size, locally or on Slurm, and "
    "tarven-import turns CSV, GHCN-M and NetCDF data into run folders. The Python package "
    "tarven runs the same periodogram on numpy, pandas and xarray data.")
list(JOIN CPACK_PACKAGE_DESCRIPTION "" CPACK_PACKAGE_DESCRIPTION)
# The programs and the module without their debugging symbols.
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
# The install runs with the prefix /usr (staged under DESTDIR), so the
# Python package goes where /usr's Python finds it.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# The Debian package that holds a file, or "" when none does (or there is
# no dpkg).
function(tarven_debian_package_of file result)
  set(package "")
  find_program(TARVEN_DPKG_QUERY dpkg-query)
  if(TARVEN_DPKG_QUERY AND EXISTS "${file}")
    get_filename_component(file "${file}" REALPATH)
    execute_process(COMMAND ${TARVEN_DPKG_QUERY} -S "${file}" OUTPUT_VARIABLE owner
                    RESULT_VARIABLE status ERROR_QUIET)
    if(status EQUAL 0 AND owner MATCHES "^([^:, ]+)")
      set(package ${CMAKE_MATCH_1})
    endif()
  endif()
  set(${result} "${package}" PARENT_SCOPE)
endfunction()

set(tarven_depends "")
# PLplot, loaded by its shared library name when the first picture is drawn.
get_filename_component(plplot_folder "${plplot_library}" DIRECTORY)
tarven_debian_package_of("${plplot_folder}/${TARVEN_PLPLOT_SONAME}" plplot_package)
if(plplot_package)
  list(APPEND tarven_depends ${plplot_package})
else()
  message(STATUS "the Debian package of ${TARVEN_PLPLOT_SONAME} is not known: the .deb "
                 "made by cpack will not declare it")
endif()
list(APPEND tarven_depends plplot-driver-cairo)
if(TARVEN_PYTHON)
  # The module is built for one minor version of Python (its file name
  # says cpython-3X).
  execute_process(COMMAND ${Python_EXECUTABLE} -c
                          "import sys; print('%d.%d;%d.%d' % (*sys.version_info[:2], sys.version_info[0], sys.version_info[1] + 1))"
                  OUTPUT_VARIABLE python_versions OUTPUT_STRIP_TRAILING_WHITESPACE
                  COMMAND_ERROR_IS_FATAL ANY)
  list(GET python_versions 0 python_version)
  list(GET python_versions 1 python_next_version)
  list(APPEND tarven_depends "python3 (>= ${python_version})" "python3 (<< ${python_next_version})"
       python3-numpy python3-pandas)
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS python3-xarray)
  # The byte code Python writes beside the package's files is made on
  # installing and removed on removing, so that removing leaves nothing.
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/cmake/debian/postinst
                                         ${PROJECT_SOURCE_DIR}/cmake/debian/prerm)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
endif()
list(JOIN tarven_depends ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
include(CPack)
