# Fails when a C++ file that git tracks differs from what clang-format makes of it (the style
# of .clang-format), naming the file and the lines:
#   cmake -DCLANG_FORMAT=<clang-format> -DSOURCE_DIR=<project root> -P cmake/check_format.cmake
execute_process(COMMAND git ls-files -- "*.cpp" "*.h"
                WORKING_DIRECTORY "${SOURCE_DIR}" OUTPUT_VARIABLE tracked
                RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT rc EQUAL 0 OR tracked STREQUAL "")
  message(FATAL_ERROR "git ls-files found no C++ files in ${SOURCE_DIR}")
endif()
string(REPLACE "\n" ";" files "${tracked}")
execute_process(COMMAND "${CLANG_FORMAT}" --dry-run --Werror ${files}
                WORKING_DIRECTORY "${SOURCE_DIR}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "Not formatted as .clang-format says; run: git ls-files '*.cpp' '*.h' | "
                      "xargs ${CLANG_FORMAT} -i")
endif()
