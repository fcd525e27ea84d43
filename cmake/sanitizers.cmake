# With QORV_SANITIZE every target of the project is built and linked with ASan and UBSan,
# and any report aborts the process, so a test that triggers one fails.
# QORV_FUZZ adds libFuzzer's coverage instrumentation to every target (clang only).
if(QORV_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "QORV_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  set(QORV_SANITIZE ON)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(QORV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()

# A vector kernel is one unrolled function per width with thousands of loads; UBSan's checks
# of each pointer (alignment, null, object size, bounds) make g++ take minutes over it where it
# takes seconds without them. ASan still checks every one of those accesses, and UBSan the
# arithmetic. Source properties belong to a folder: call this from the kernels' own.
function(qorv_sanitize_kernels)
  if(QORV_SANITIZE)
    set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS
                                "-fno-sanitize=alignment,null,object-size,bounds")
  endif()
endfunction()
