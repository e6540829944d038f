# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 compilers, in their POSIX-threads
# variant (std::thread, std::mutex and Qt's threads need it).
#
# Libraries built for Windows (Qt, libjpeg-turbo, GoogleTest) are found in the prefixes listed in
# QB_WIN_PREFIXES (a CMake list, given with -D or in the environment); nothing is ever taken
# from the build machine's own /usr.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QB_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QB_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QB_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QB_MINGW_TRIPLE}-windres)

if(NOT DEFINED QB_WIN_PREFIXES AND DEFINED ENV{QB_WIN_PREFIXES})
  set(QB_WIN_PREFIXES "$ENV{QB_WIN_PREFIXES}")
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QB_WIN_PREFIXES)

set(CMAKE_FIND_ROOT_PATH /usr/${QB_MINGW_TRIPLE} ${QB_WIN_PREFIXES})
set(CMAKE_PREFIX_PATH ${QB_WIN_PREFIXES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
