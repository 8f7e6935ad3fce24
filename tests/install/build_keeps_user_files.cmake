# Configures a build of the project twice, with the user's edits to the
# program folder's color.ini and TINCTO.ini in between: a configure (as
# scripts/run does every time) must put the sample in place only where there
# is none, and never write either file.
#
#   cmake -DSOURCE_DIR=... -DWORK_DIR=... -DGENERATOR=... -P build_keeps_user_files.cmake
foreach(var SOURCE_DIR WORK_DIR GENERATOR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

set(build ${WORK_DIR}/build)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

function(configure)
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${build} -G ${GENERATOR}
                          -DBUILD_TESTING=OFF
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "configure failed:\n${output}")
  endif()
endfunction()

function(expect_content file expected what)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "${what}: ${file} is missing")
  endif()
  file(READ ${file} actual HEX)
  file(READ ${expected} wanted HEX)
  if(NOT actual STREQUAL wanted)
    message(FATAL_ERROR "${what}: ${file} does not hold the content of ${expected}")
  endif()
endfunction()

configure()
expect_content(${build}/bin/color.ini ${SOURCE_DIR}/data/color.ini "a new build folder gets the sample")
expect_content(${build}/bin/color.txt ${SOURCE_DIR}/data/color.txt "the catalogue is put beside the program")

# The user's edits, as a save and a hand-written settings file leave them.
file(WRITE ${WORK_DIR}/edited.ini "ver.0.8.0 edited by the user\r\nRES_BG = 0xF123\r\n")
file(WRITE ${WORK_DIR}/settings.ini "ini=mine\r\n")
file(COPY_FILE ${WORK_DIR}/edited.ini ${build}/bin/color.ini)
file(COPY_FILE ${WORK_DIR}/settings.ini ${build}/bin/TINCTO.ini)

configure()
expect_content(${build}/bin/color.ini ${WORK_DIR}/edited.ini "a second configure keeps the user's scheme")
expect_content(${build}/bin/TINCTO.ini ${WORK_DIR}/settings.ini "a second configure keeps the settings file")

# An emptied scheme is still the user's file.
file(WRITE ${build}/bin/color.ini "")
configure()
file(SIZE ${build}/bin/color.ini size)
if(NOT size EQUAL 0)
  message(FATAL_ERROR "a configure replaced an empty color.ini")
endif()

# Once it is gone, the sample comes back.
file(REMOVE ${build}/bin/color.ini)
configure()
expect_content(${build}/bin/color.ini ${SOURCE_DIR}/data/color.ini "a missing scheme is replaced by the sample")
file(REMOVE_RECURSE ${WORK_DIR})
message(STATUS "the build kept the user's files")
