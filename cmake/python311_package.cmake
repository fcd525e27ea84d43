# QORV_PACKAGE_PYTHON: build the qorv package alone (qorv._series and its Python files), for
# that interpreter, which must be a CPython 3.11. _qorv is for CPython 3.10 only and is not
# built then; the lookup of cmake/python310.cmake is not run.
execute_process(
  COMMAND "${QORV_PACKAGE_PYTHON}" -c
          "import sys; print(sys.implementation.name, '%d.%d' % sys.version_info[:2], sys.executable)"
  OUTPUT_VARIABLE _qorv_found OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE _qorv_rc ERROR_QUIET)
if(NOT _qorv_rc EQUAL 0)
  set(_qorv_found "not a working interpreter")
endif()
if(NOT _qorv_found MATCHES "^cpython 3\\.11 ")
  message(FATAL_ERROR "QORV_PACKAGE_PYTHON=${QORV_PACKAGE_PYTHON}: ${_qorv_found}, but the qorv "
                      "package alone is built for CPython 3.11; CPython 3.10 builds it with "
                      "_qorv (leave QORV_PACKAGE_PYTHON unset).")
endif()
string(REGEX REPLACE "^cpython 3\\.11 " "" _qorv_executable "${_qorv_found}")
set(Python_EXECUTABLE "${_qorv_executable}" CACHE FILEPATH "CPython 3.11 interpreter" FORCE)
find_package(Python 3.11 EXACT REQUIRED COMPONENTS Interpreter Development.Module)
set(PYBIND11_FINDPYTHON ON)
message(STATUS "qorv: building the qorv package alone for ${Python_EXECUTABLE} "
               "(${Python_VERSION}); _qorv is for CPython 3.10")
