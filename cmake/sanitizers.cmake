# With QORV_SANITIZE every target of the project is built and linked with ASan and UBSan,
# and any report aborts the process, so a test that triggers one fails.
if(QORV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()
