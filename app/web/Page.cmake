# The page: shelfsort.js and shelfsort.wasm, the preloaded data (the content assets and the font,
# shelfsort.data) and our own index.html, all in the build folder's site/.
set(site ${CMAKE_BINARY_DIR}/site)
add_executable(shelfsort ${CMAKE_CURRENT_SOURCE_DIR}/web/WebMain.cpp)
shelfsort_link_all(shelfsort PRIVATE)
shelfsort_warnings(shelfsort)
set_target_properties(shelfsort PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${site} SUFFIX ".js")
set(font /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
target_link_options(shelfsort PRIVATE
  "SHELL:-s ALLOW_MEMORY_GROWTH=1"
  "SHELL:-s INITIAL_MEMORY=64MB"
  "SHELL:-s EXIT_RUNTIME=0"
  "SHELL:-s MIN_WEBGL_VERSION=2"
  "SHELL:-s EXPORTED_FUNCTIONS=_main,_malloc,_free,_shelfsort_state,_htons,_ntohs"
  "SHELL:-s EXPORTED_RUNTIME_METHODS=ccall,UTF8ToString,addRunDependency,removeRunDependency"
  # Calls of SDL (sound, byte order) that the linker cannot see it needs; names with a "$" are
  # written in a file, out of the shell's reach.
  "SHELL:-s DEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_CURRENT_SOURCE_DIR}/web/library-functions.json"
  "SHELL:--pre-js ${CMAKE_CURRENT_SOURCE_DIR}/web/page-start.js"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content/assets@/assets"
  "SHELL:--preload-file ${font}@${font}")
set_property(TARGET shelfsort APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/web/page-start.js)
add_custom_command(TARGET shelfsort POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/web/index.html ${site}/index.html
  VERBATIM)
