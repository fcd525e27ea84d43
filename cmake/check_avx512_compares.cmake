# Fails when a function of libspa compiled for AVX-512 compares doubles one lane at a time. A
# lane comparison the compiler cannot map onto mask instructions becomes a scalar compare for
# each lane (GCC 12 did so with the conjunction of two masks), which costs the AVX-512 variant
# most of its lead over AVX2. Where libspa has AVX-512 functions the observer's steps
# (observe_avx512) must be among them, so that the check cannot pass by finding nothing; where
# it has none (not x86-64) the check says so, and CTest counts it as skipped.
#
#   cmake -DOBJDUMP=<objdump> -DOBJECTS=<object;...> -P check_avx512_compares.cmake
set(scalar_compare "v?u?comis[sd]|v?cmp[a-z_]*s[sd]")
set(functions "")
set(offenders "")
foreach(object IN LISTS OBJECTS)
  execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn ${object}
                  OUTPUT_VARIABLE listing RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} could not disassemble ${object}")
  endif()
  # Mangled names: no spaces, brackets or semicolons. Each match is a function's heading or one
  # scalar compare within the function last headed.
  string(REGEX MATCHALL "\n[0-9a-f]+ <[^>\n]+>:|\t(${scalar_compare}) " lines "${listing}")
  set(function "")
  foreach(line IN LISTS lines)
    if(line MATCHES "<([^>]+)>:")
      set(function "")
      set(name ${CMAKE_MATCH_1})
      if(name MATCHES "avx512")
        set(function ${name})
        list(APPEND functions ${function})
      endif()
    elseif(function)
      list(APPEND offenders ${function})
    endif()
  endforeach()
endforeach()

if(NOT functions)
  message(STATUS "no AVX-512 variant in libspa's objects: nothing to check")
  return()
endif()
if(NOT functions MATCHES "observe_avx512")
  message(FATAL_ERROR "no observe_avx512 among the objects' functions: ${OBJECTS}")
endif()
if(offenders)
  set(counts "")
  set(unique ${offenders})
  list(REMOVE_DUPLICATES unique)
  foreach(function IN LISTS unique)
    set(those ${offenders})
    list(FILTER those INCLUDE REGEX "^${function}$")
    list(LENGTH those count)
    string(APPEND counts "\n  ${count} in ${function}")
  endforeach()
  message(FATAL_ERROR "AVX-512 functions with scalar compares of doubles (objdump -d shows "
                      "them):${counts}")
endif()
list(LENGTH functions count)
message(STATUS "${count} AVX-512 functions, none with a scalar compare: ${functions}")
