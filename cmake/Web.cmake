# The browser build (configured through emcmake by scripts/web/build): the game's libraries and the
# page's program, no tests, benchmarks, backend or desktop-only features. The C libraries come from
# SHELFSORT_WEB_PREFIX (built by scripts/web/libs.sh); header-only ones are copied there too.
set(SHELFSORT_TESTS OFF CACHE BOOL "" FORCE)
set(SHELFSORT_BENCH OFF CACHE BOOL "" FORCE)
if(NOT SHELFSORT_WEB_PREFIX)
  message(FATAL_ERROR "The browser build needs -DSHELFSORT_WEB_PREFIX=<the libraries' folder> (scripts/web/build sets it)")
endif()
list(PREPEND CMAKE_FIND_ROOT_PATH ${SHELFSORT_WEB_PREFIX})
list(APPEND CMAKE_PREFIX_PATH ${SHELFSORT_WEB_PREFIX})
# Ours, not the compiler's own SDL (a port it would download).
set(SDL2_DIR ${SHELFSORT_WEB_PREFIX}/lib/cmake/SDL2 CACHE PATH "" FORCE)

# The game throws and catches exceptions (bad records, failed routines): the compiler's exception
# support is on everywhere, at compile and at link time.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# Routines stand on the experimental coroutine header, the only one this compiler's library has
# (engine/routine/CoroutineSupport.h); the compiler calls it deprecated.
add_compile_options(-Wno-deprecated-experimental-coroutine)

add_library(glm::glm INTERFACE IMPORTED)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(glm::glm INTERFACE ${SHELFSORT_WEB_PREFIX}/include)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE ${SHELFSORT_WEB_PREFIX}/include)
# One thread in a page: no thread library (it would need shared memory and special page headers).
add_library(Threads::Threads INTERFACE IMPORTED)
find_package(SQLite3 REQUIRED)

# Where the page's file system holds the content assets (preloaded there by app/).
set(SHELFSORT_RUNTIME_ASSETS /assets)
