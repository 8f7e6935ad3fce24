# Tests of a Windows build made on Linux run under Wine, through bin/wine-run:
# a Wine prefix of the build's own, the DLLs found through WINEPATH (Qt's and
# the MinGW runtime's), and Qt's variables passed on (Wine keeps QT_* from the
# program; WINEQT_* reaches it as QT_*).
set(TINCTORA_QT_PREFIX "" CACHE PATH "The Qt built for Windows (empty in a core-only build)")
set(TINCTORA_WINE_PREFIX ${CMAKE_BINARY_DIR}/wineprefix CACHE PATH "The Wine prefix the tests run in")

execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
                OUTPUT_VARIABLE _libstdcxx OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(TINCTORA_MINGW_GCC_DLLS ${_libstdcxx} DIRECTORY)
find_file(TINCTORA_WINPTHREAD_DLL libwinpthread-1.dll
          PATHS /usr/x86_64-w64-mingw32/lib NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
get_filename_component(TINCTORA_MINGW_SYSROOT_DLLS ${TINCTORA_WINPTHREAD_DLL} DIRECTORY)

set(TINCTORA_WINE_DLL_DIRS ${TINCTORA_MINGW_GCC_DLLS} ${TINCTORA_MINGW_SYSROOT_DLLS})
if(TINCTORA_QT_PREFIX)
  list(APPEND TINCTORA_WINE_DLL_DIRS ${TINCTORA_QT_PREFIX}/bin)
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.in ${CMAKE_BINARY_DIR}/bin/wine-run @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                                WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/bin/wine-run)
