# Shared build rules: every library and executable of our own code is built with the same warnings.
set(SHELFSORT_WARNINGS -Wall -Wextra -Wpedantic -Werror -Wno-missing-field-initializers)
# GCC 12 reports false -Wrestrict overlaps in std::string concatenation at -O3.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND SHELFSORT_WARNINGS -Wno-restrict)
endif()

function(shelfsort_warnings target)
  target_compile_options(${target} PRIVATE ${SHELFSORT_WARNINGS})
endfunction()

# shelfsort_library(NAME [DEPS lib...] [EXCLUDE regex...]): a static library of every .cpp below
# the folder, less those whose path matches one of the EXCLUDE expressions.
function(shelfsort_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(pattern ${ARG_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  if(NOT sources)
    # A folder with headers only (or not written yet).
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    set_property(GLOBAL APPEND PROPERTY SHELFSORT_LIBRARIES ${name})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  shelfsort_warnings(${name})
  set_property(GLOBAL APPEND PROPERTY SHELFSORT_LIBRARIES ${name})
endfunction()

# Links every library of ours into an executable. The board calls up into the level and the shell
# through a few links (the goal's score, the holders, the loss), so the static libraries are linked
# as one group that the linker rescans.
# shelfsort_link_all(TARGET SCOPE [EXCEPT lib...]) leaves the named libraries out.
function(shelfsort_link_all target scope)
  cmake_parse_arguments(ARG "" "" "EXCEPT" ${ARGN})
  get_property(libs GLOBAL PROPERTY SHELFSORT_LIBRARIES)
  if(ARG_EXCEPT)
    list(REMOVE_ITEM libs ${ARG_EXCEPT})
  endif()
  if(EMSCRIPTEN)
    # The WebAssembly linker finds symbols in any archive whatever their order.
    target_link_libraries(${target} ${scope} ${libs})
    return()
  endif()
  list(JOIN libs "," joined)
  target_link_libraries(${target} ${scope} "$<LINK_GROUP:RESCAN,${joined}>")
endfunction()
