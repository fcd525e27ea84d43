# Finds the CPython 3.10 interpreter the module is built for, in this order:
#   -DPython_EXECUTABLE=..., the PYTHON environment variable, a working python3.10 on the
#   PATH, the newest 3.10 under pyenv's root.
# A candidate only counts if it runs and reports version 3.10 (pyenv's shims exist on the PATH
# but refuse to run when another version is selected).

function(_qorv_is_python310 candidate result)
  set(${result} FALSE PARENT_SCOPE)
  if(NOT candidate)
    return()
  endif()
  execute_process(
    COMMAND "${candidate}" -c "import sys; print('%d.%d' % sys.version_info[:2])"
    OUTPUT_VARIABLE version OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE rc ERROR_QUIET)
  if(rc EQUAL 0 AND version STREQUAL "3.10")
    set(${result} TRUE PARENT_SCOPE)
  endif()
endfunction()

set(_qorv_python "")
if(Python_EXECUTABLE)
  set(_qorv_python "${Python_EXECUTABLE}")
elseif(DEFINED ENV{PYTHON} AND NOT "$ENV{PYTHON}" STREQUAL "")
  set(_qorv_python "$ENV{PYTHON}")
endif()

if(_qorv_python)
  _qorv_is_python310("${_qorv_python}" _qorv_ok)
  if(NOT _qorv_ok)
    message(FATAL_ERROR
      "The interpreter '${_qorv_python}' (from Python_EXECUTABLE or PYTHON) is not a working "
      "CPython 3.10. Point the build at one with PYTHON=/path/to/python3.10 or "
      "-DPython_EXECUTABLE=/path/to/python3.10.")
  endif()
else()
  find_program(_qorv_path_python NAMES python3.10 NO_CACHE)
  _qorv_is_python310("${_qorv_path_python}" _qorv_ok)
  if(_qorv_ok)
    set(_qorv_python "${_qorv_path_python}")
  else()
    execute_process(COMMAND pyenv root OUTPUT_VARIABLE _qorv_pyenv_root
                    OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _qorv_rc ERROR_QUIET)
    if(NOT _qorv_rc EQUAL 0 OR NOT _qorv_pyenv_root)
      set(_qorv_pyenv_root "$ENV{HOME}/.pyenv")
    endif()
    file(GLOB _qorv_pyenv_pythons "${_qorv_pyenv_root}/versions/3.10.*/bin/python3.10")
    # Newest first: natural order sorts 3.10.13 after 3.10.9.
    list(SORT _qorv_pyenv_pythons COMPARE NATURAL ORDER DESCENDING)
    foreach(candidate IN LISTS _qorv_pyenv_pythons)
      _qorv_is_python310("${candidate}" _qorv_ok)
      if(_qorv_ok)
        set(_qorv_python "${candidate}")
        break()
      endif()
    endforeach()
  endif()
  if(NOT _qorv_python)
    message(FATAL_ERROR
      "No CPython 3.10 found (looked for python3.10 on the PATH and under pyenv's "
      "versions/3.10.*). Install one, or point the build at it with "
      "PYTHON=/path/to/python3.10 or -DPython_EXECUTABLE=/path/to/python3.10.")
  endif()
endif()

set(Python_EXECUTABLE "${_qorv_python}" CACHE FILEPATH "CPython 3.10 interpreter" FORCE)
find_package(Python 3.10 EXACT REQUIRED COMPONENTS Interpreter Development.Module)
set(PYBIND11_FINDPYTHON ON)
message(STATUS "qorv: building for ${Python_EXECUTABLE} (${Python_VERSION})")
