# The desktop's implementations of the engine's platform seam: libcurl for HTTP, OpenSSL for signing,
# libdw for the text of stack traces.
find_package(OpenSSL REQUIRED)
find_package(CURL REQUIRED)
pkg_check_modules(LIBDW REQUIRED IMPORTED_TARGET libdw)
target_link_libraries(engine PRIVATE OpenSSL::Crypto CURL::libcurl PkgConfig::LIBDW ${CMAKE_DL_LIBS})
# Every throw of our code notes its stack (platform/desktop/StackWalk.cpp), so a logged exception
# says where it was thrown.
target_link_options(engine INTERFACE "LINKER:--wrap=__cxa_throw")
