# PIXOLO_SANITIZE applies to every target of the build tree (the asan and tsan presets set it).
if(PIXOLO_SANITIZE)
  add_compile_options(-fsanitize=${PIXOLO_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${PIXOLO_SANITIZE})
endif()
