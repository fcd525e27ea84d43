# `cmake --install <build> --component python` without --prefix installs into the site-packages
# of the interpreter the module is built for (sysconfig's platlib), where that interpreter
# imports from, instead of CMake's /usr/local. A CMAKE_INSTALL_PREFIX given by the user stays;
# the one set here follows the interpreter when PYTHON switches the build folder to another.
execute_process(
  COMMAND "${Python_EXECUTABLE}" -c "import sysconfig; print(sysconfig.get_path('platlib'))"
  OUTPUT_VARIABLE _qorv_platlib OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE _qorv_rc)
if(NOT _qorv_rc EQUAL 0 OR NOT _qorv_platlib)
  message(FATAL_ERROR "${Python_EXECUTABLE} did not tell its site-packages folder (sysconfig).")
endif()
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT
   OR CMAKE_INSTALL_PREFIX STREQUAL "${_QORV_DEFAULT_INSTALL_PREFIX}")
  set(CMAKE_INSTALL_PREFIX "${_qorv_platlib}" CACHE PATH
      "Where `cmake --install --component python` puts the module (default: site-packages)"
      FORCE)
  set(_QORV_DEFAULT_INSTALL_PREFIX "${_qorv_platlib}" CACHE INTERNAL
      "The install prefix this file chose last")
endif()
