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
