# Fails unless the dynamic symbol table of PROGRAM defines CPlApplet alone.
find_program(NM nm REQUIRED)
execute_process(COMMAND ${NM} -D --defined-only ${PROGRAM}
  OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${PROGRAM}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${symbols}")
set(names)
foreach(line IN LISTS lines)
  # "address type name": code and data symbols only.
  if(line MATCHES "^[0-9a-f]+ [TDBRVW] ([^ ]+)$")
    list(APPEND names ${CMAKE_MATCH_1})
  endif()
endforeach()
if(NOT names STREQUAL "CPlApplet")
  message(FATAL_ERROR "exported: ${names}")
endif()
