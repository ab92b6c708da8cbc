# Each tool's help as a newcomer asks for it: run without arguments or with --help (korva run --help too), it
# says what the tool does and lists its commands and options with examples, on standard output, exit status 0.
include(${CMAKE_CURRENT_LIST_DIR}/E2ESupport.cmake)
foreach(run "${KORVA}" "${KORVA};--help" "${KORVA};run;--help" "${ADMIN}" "${ADMIN};--help")
  execute_process(COMMAND ${run} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${run}: exit status ${rc}\n${out}${err}")
  endif()
  if(NOT err STREQUAL "")
    message(FATAL_ERROR "${run}: the help went to standard error:\n${err}")
  endif()
  if(run MATCHES "vantorel-admin")
    set(expected "makes and inspects installations" "init DIR" "show DIR" "mapping DIR" "user add DIR" "user deny DIR"
                 "document add DIR" "document check-in DIR" "note add DIR" "script add DIR" "--password" "--database"
                 "vantorel-admin init /tmp/pdm --password secret")
  elseif(run MATCHES ";run;")
    set(expected "Runs the Lua script" "--journal" "--no-ui" "--modules DIR" "--record MODE" "--record-file FILE"
                 "examples/README.md" "korva run examples/demo.lua")
  else()
    set(expected "the KORVA host application" "--list-registrations" "run SCRIPT" "--modules DIR" "VANTOREL_INSTALL"
                 "korva --list-registrations" "korva run --journal examples/demo.lua")
  endif()
  expect_seen("${out}" ${expected})
endforeach()
# A command line the tool cannot run still fails, briefly, on standard error.
foreach(run "${KORVA};--frobnicate" "${ADMIN};frobnicate")
  execute_process(COMMAND ${run} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 2 OR err STREQUAL "" OR NOT out STREQUAL "")
    message(FATAL_ERROR "${run}: exit status ${rc}, standard output:\n${out}\nstandard error:\n${err}")
  endif()
endforeach()
