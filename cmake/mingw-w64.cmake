# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (the posix thread
# model, which std::thread and Qt need).
#
# TINCTORA_QT_PREFIX, when set, names the folder of a Qt built for Windows; it
# is searched for packages as if it were part of the target system.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${_mingw}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${_mingw})
if(DEFINED TINCTORA_QT_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH ${TINCTORA_QT_PREFIX})
elseif(DEFINED ENV{TINCTORA_QT_PREFIX})
  list(APPEND CMAKE_FIND_ROOT_PATH $ENV{TINCTORA_QT_PREFIX})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
