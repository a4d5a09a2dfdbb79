# Installs the build tree BUILD into a fresh PREFIX, then runs LOADER on the
# installed program file PREFIX/PROGRAM. Fails when either step fails.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
  OUTPUT_QUIET ERROR_VARIABLE error RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${error}")
endif()
if(NOT EXISTS ${PREFIX}/${PROGRAM})
  message(FATAL_ERROR "not installed: ${PREFIX}/${PROGRAM}")
endif()
execute_process(COMMAND ${LOADER} ${PREFIX}/${PROGRAM} RESULT_VARIABLE rc)
file(REMOVE_RECURSE ${PREFIX})
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the loader failed on the installed ${PROGRAM} (${rc})")
endif()
