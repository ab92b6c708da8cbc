# A connect captured once and replayed: korva under the host's recorder with the module's record mode on,
# on a fresh PDM installation. The capture answers the PDM's login and leaves a record file naming the
# user; the harness adds the password to it (the clear-text test file a capture never writes); the replay
# then connects with no one answering the login.
set(password secret)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
include(${CMAKE_CURRENT_LIST_DIR}/E2ESupport.cmake)
make_pdm_installation(${ADMIN} "${WORK}/installation" ${password})
set(environment ${CMAKE_COMMAND} -E env "VANTOREL_INSTALL=${WORK}/installation" "VANTOREL_DB_PASSWORD=${password}"
    ZEL_RECORD_MODE=1 "PLW_QTR_REC=${WORK}" PLW_QTR_SLASH=/ --unset=VTQTR_RECORD_FILE_NAME)
set(record "${WORK}/vantorel_rec.xml")

function(run_korva mode expected)
  execute_process(COMMAND ${environment} ${KORVA} run --record ${mode} --record-file "${WORK}/session.xml" ${SCRIPT}
                          ${mode} ${ARGN}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  message("--- ${mode} ---\n${out}${err}")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "korva run --record ${mode}: exit status ${rc}")
  endif()
  if(NOT "${out}" MATCHES "${expected}")
    message(FATAL_ERROR "korva run --record ${mode}: output does not match '${expected}'")
  endif()
endfunction()

run_korva(capture "Login dialog shown: yes.*Connected: yes.*korva: session captured in" ${password})
file(READ "${record}" captured)
set(expected "<?xml version='1.0' ?>\n<KORVtiRecordBloc type = \"Connect\">\n  <KORVtiRecordData name=\"Username\">admin</KORVtiRecordData>\n</KORVtiRecordBloc>\n")
if(NOT captured STREQUAL expected)
  message(FATAL_ERROR "the capture left\n${captured}\ninstead of\n${expected}")
endif()
file(READ "${WORK}/session.xml" session)
if(captured MATCHES "${password}" OR session MATCHES "${password}")
  message(FATAL_ERROR "a capture holds the password")
endif()

string(REPLACE "admin</KORVtiRecordData>\n" "admin</KORVtiRecordData>\n  <KORVtiRecordData name=\"Password\">${password}</KORVtiRecordData>\n"
       with_password "${captured}")
file(WRITE "${record}" "${with_password}")
# The replay shows no login: it differs from its capture from the PDM's login dialog on, where the replay
# goes straight to the status bar's "Connected".
run_korva(replay "Login dialog shown: no.*Connected: yes.*the replay took another course than its capture: line 1: captured dialog show \"VantorelLogin\".*replayed statusbar text \"PDM\" text=\"Connected\"")
file(REMOVE_RECURSE "${WORK}")
