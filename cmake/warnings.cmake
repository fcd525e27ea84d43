# qorv_warnings(<target>): the project's warning set, errors behind QORV_WERROR.
function(qorv_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                           -Wno-sign-conversion)
  if(QORV_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
