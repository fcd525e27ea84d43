# QORV_PACKAGE_PYTHON: build the qorv package alone (qorv._series and its Python files) for
# that interpreter, a CPython 3.11, 3.12 or 3.13. _qorv is for CPython 3.10 only and is not
# built then; the lookup of cmake/python310.cmake is not run. A free-threaded build (3.13t) is
# refused: qorv._series and pybind11 2.10 count on the interpreter lock.
set(QORV_PACKAGE_MINORS 11 12 13)
execute_process(
  COMMAND "${QORV_PACKAGE_PYTHON}" -c
          "import sys, sysconfig; print(sys.implementation.name, '%d.%d' % sys.version_info[:2] \
+ ('t' if sysconfig.get_config_var('Py_GIL_DISABLED') else ''), sys.executable)"
  OUTPUT_VARIABLE _qorv_found OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE _qorv_rc ERROR_QUIET)
if(NOT _qorv_rc EQUAL 0)
  set(_qorv_found "not a working interpreter")
endif()
list(JOIN QORV_PACKAGE_MINORS "|" _qorv_minors)
if(NOT _qorv_found MATCHES "^cpython 3\\.(${_qorv_minors}) ")
  message(FATAL_ERROR "QORV_PACKAGE_PYTHON=${QORV_PACKAGE_PYTHON}: ${_qorv_found}, but the qorv "
                      "package alone is built for CPython 3.11 to 3.13; CPython 3.10 builds it "
                      "with _qorv (leave QORV_PACKAGE_PYTHON unset).")
endif()
set(_qorv_version "3.${CMAKE_MATCH_1}")
string(REGEX REPLACE "^cpython 3\\.[0-9]+ " "" _qorv_executable "${_qorv_found}")
set(Python_EXECUTABLE "${_qorv_executable}" CACHE FILEPATH "CPython interpreter of the package"
    FORCE)
find_package(Python ${_qorv_version} EXACT REQUIRED COMPONENTS Interpreter Development.Module)
set(PYBIND11_FINDPYTHON ON)
message(STATUS "qorv: building the qorv package alone for ${Python_EXECUTABLE} "
               "(${Python_VERSION}); _qorv is for CPython 3.10")
