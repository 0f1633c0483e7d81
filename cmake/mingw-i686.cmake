# Cross-build of the 32-bit Windows module and tools with mingw-w64.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
# The posix thread model: its C++ library has std::mutex, which GoogleTest needs; linked
# statically like the rest of the run-time.
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
# mingw's own libraries, and those given with -DCMAKE_FIND_ROOT_PATH (libpng: build.sh win32).
list(APPEND CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
# Static zlib: the module and tools need nothing beside themselves and the system DLLs.
set(ZLIB_USE_STATIC_LIBS ON)
set(ZLIB_LIBRARY /usr/i686-w64-mingw32/lib/libz.a CACHE FILEPATH "zlib for mingw, static")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
