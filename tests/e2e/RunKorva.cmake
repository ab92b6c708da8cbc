# Runs korva with ARGS and checks both its exit status and what it printed (CTest checks only one of them).
# With ADMIN and WORK, it first makes a fresh PDM installation in WORK with vantorel-admin, runs korva with
# that installation as the installed PDM client, and passes the documents folder and the password after ARGS.
set(environment)
set(tail)
if(DEFINED ADMIN)
  set(password secret)
  file(REMOVE_RECURSE "${WORK}")
  file(MAKE_DIRECTORY "${WORK}/documents")
  include(${CMAKE_CURRENT_LIST_DIR}/E2ESupport.cmake)
  make_pdm_installation(${ADMIN} "${WORK}/installation" ${password})
  set(environment ${CMAKE_COMMAND} -E env "VANTOREL_INSTALL=${WORK}/installation" "VANTOREL_DB_PASSWORD=${password}")
  set(tail "${WORK}/documents" ${password})
endif()
string(REPLACE ";" " " shown "${ARGS}")
# With ADD_DOCUMENT, the script first only builds its documents, and the PDM is then given that one of them,
# checked in, as an earlier user of the PDM would have left it.
if(DEFINED ADMIN AND DEFINED ADD_DOCUMENT)
  execute_process(COMMAND ${environment} ${KORVA} ${ARGS} ${tail} --build-only RESULT_VARIABLE built
                  OUTPUT_VARIABLE built_out ERROR_VARIABLE built_err)
  if(NOT built EQUAL 0)
    message(FATAL_ERROR "korva ${shown} --build-only: exit status ${built}\n${built_out}${built_err}")
  endif()
  execute_process(COMMAND ${ADMIN} document add "${WORK}/installation" "${WORK}/documents/${ADD_DOCUMENT}" --check-in
                  RESULT_VARIABLE added OUTPUT_VARIABLE added_out ERROR_VARIABLE added_err)
  if(NOT added EQUAL 0)
    message(FATAL_ERROR "vantorel-admin document add: exit status ${added}\n${added_out}${added_err}")
  endif()
endif()
execute_process(COMMAND ${environment} ${KORVA} ${ARGS} ${tail} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(DEFINED ADMIN)
  file(REMOVE_RECURSE "${WORK}")
endif()
if(NOT rc STREQUAL EXPECTED_RC)
  message(FATAL_ERROR "korva ${shown}: exit status ${rc}, expected ${EXPECTED_RC}")
endif()
if(NOT "${out}${err}" MATCHES "${EXPECTED_OUTPUT}")
  message(FATAL_ERROR "korva ${shown}: output does not match '${EXPECTED_OUTPUT}'")
endif()
# A run that succeeds reads as a story: no line that looks like a failure.
if(DEFINED UNEXPECTED_OUTPUT AND "${out}${err}" MATCHES "${UNEXPECTED_OUTPUT}")
  message(FATAL_ERROR "korva ${shown}: output holds '${CMAKE_MATCH_0}', which reads as a failure")
endif()
