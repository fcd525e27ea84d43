# The CPython 3.10 the module is built for. scripts/python310.sh is the one lookup (PYTHON, then
# a working python3.10 on the PATH, then pyenv's newest 3.10); this file runs it and keeps its
# answer in Python_EXECUTABLE:
#   - -DPython_EXECUTABLE=... given (a value other than the one this file stored last): that
#     interpreter, checked by the same script;
#   - otherwise PYTHON, when set: it wins over the interpreter a build folder was made for;
#   - otherwise the interpreter of the build folder's last configure, or a new lookup.
# Anything but a CPython 3.10 stops the configure with the script's message.

function(_qorv_run_lookup python_setting origin result)
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env "${python_setting}"
            bash "${PROJECT_SOURCE_DIR}/scripts/python310.sh"
    OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_VARIABLE message ERROR_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${origin}${message}")
  endif()
  set(${result} "${found}" PARENT_SCOPE)
endfunction()

if(DEFINED Python_EXECUTABLE AND NOT Python_EXECUTABLE STREQUAL "${_QORV_PYTHON}")
  _qorv_run_lookup("PYTHON=${Python_EXECUTABLE}" "-DPython_EXECUTABLE, checked as " _qorv_python)
elseif(NOT "$ENV{PYTHON}" STREQUAL "")
  _qorv_run_lookup("PYTHON=$ENV{PYTHON}" "" _qorv_python)
elseif(_QORV_PYTHON)
  set(_qorv_python "${_QORV_PYTHON}")
else()
  _qorv_run_lookup("--unset=PYTHON" "" _qorv_python)
endif()

if(_QORV_PYTHON AND NOT _qorv_python STREQUAL _QORV_PYTHON)
  message(STATUS "qorv: switching this build folder from ${_QORV_PYTHON} to ${_qorv_python}")
endif()
set(_QORV_PYTHON "${_qorv_python}" CACHE INTERNAL "The interpreter this file chose last")
set(Python_EXECUTABLE "${_qorv_python}" CACHE FILEPATH "CPython 3.10 interpreter" FORCE)
find_package(Python 3.10 EXACT REQUIRED COMPONENTS Interpreter Development.Module)
set(PYBIND11_FINDPYTHON ON)
message(STATUS "qorv: building for ${Python_EXECUTABLE} (${Python_VERSION})")
