# Makes a fresh PDM installation with vantorel-admin in WORK, then runs korva with ARGS pointed at it (as
# VANTOREL_INSTALL) and checks its exit status and output, as RunKorva.cmake does.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/documents")
execute_process(COMMAND ${ADMIN} init "${WORK}/installation" --password secret --quick-hash
                RESULT_VARIABLE made OUTPUT_VARIABLE made_out ERROR_VARIABLE made_err)
if(NOT made EQUAL 0)
  message(FATAL_ERROR "vantorel-admin init: exit status ${made}\n${made_out}${made_err}")
endif()
string(REPLACE ";" " " shown "${ARGS}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env "VANTOREL_INSTALL=${WORK}/installation" ${KORVA} ${ARGS}
                        "${WORK}/documents" secret
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
file(REMOVE_RECURSE "${WORK}")
if(NOT rc STREQUAL EXPECTED_RC)
  message(FATAL_ERROR "korva ${shown}: exit status ${rc}, expected ${EXPECTED_RC}")
endif()
if(NOT "${out}${err}" MATCHES "${EXPECTED_OUTPUT}")
  message(FATAL_ERROR "korva ${shown}: output does not match '${EXPECTED_OUTPUT}'")
endif()
