# The page's implementations of the engine's platform seam: the browser's fetch for HTTP, a folder
# kept in IndexedDB, its animation frame for the frame loop, nettle for signing (built from Debian's
# source package by scripts/web/build).
find_path(NETTLE_INCLUDE_DIR nettle/hmac.h REQUIRED)
find_library(NETTLE_LIBRARY nettle REQUIRED)
target_include_directories(engine PRIVATE ${NETTLE_INCLUDE_DIR})
target_link_libraries(engine PRIVATE ${NETTLE_LIBRARY})
target_link_options(engine INTERFACE "SHELL:-s FETCH=1" "-lidbfs.js")
