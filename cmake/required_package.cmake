# qorv_require_package(<name> <Debian package> <bootstrap command> [find_package arguments...]):
# find_package(<name> ...), and where it is missing, one plain message naming the Debian package
# and the script that installs it, instead of CMake's generic search report.
macro(qorv_require_package name debian_package bootstrap)
  find_package(${name} ${ARGN} QUIET)
  if(NOT ${name}_FOUND)
    message(FATAL_ERROR
      "${name} not found: install the Debian package ${debian_package}. `${bootstrap}` "
      "installs it (as root; otherwise it prints the apt-get line to run as root).")
  endif()
endmacro()
