# Run by CPack on the staged files, before it packs them: what debhelper does
# for a Debian package besides the build. The programs lose the .comment and
# .note sections, which name the compiler and serve nothing at run time (as
# dh_strip does), and lintian is told which of its hints do not apply.
foreach(program IN LISTS CPACK_TINCTORA_PROGRAMS)
  set(file ${CPACK_TEMPORARY_DIRECTORY}/${program})
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "debian-stage: ${program} is not among the staged files")
  endif()
  execute_process(COMMAND ${CPACK_TINCTORA_OBJCOPY} --remove-section=.comment --remove-section=.note ${file}
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "debian-stage: objcopy failed on ${program}")
  endif()
endforeach()
file(MAKE_DIRECTORY ${CPACK_TEMPORARY_DIRECTORY}/${CPACK_TINCTORA_LINTIAN_DIR})
file(COPY_FILE ${CPACK_TINCTORA_LINTIAN_OVERRIDES} ${CPACK_TEMPORARY_DIRECTORY}/${CPACK_TINCTORA_LINTIAN_DIR}/tinctora)
