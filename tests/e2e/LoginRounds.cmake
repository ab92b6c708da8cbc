# A user's connects through korva on a fresh PDM installation, every trace channel on: a login answer whose
# password holds a stray quote is refused without any piece of the password in the message, the journal or
# a trace; thirty connect and disconnect rounds then leave no PDM session open in the client.
set(password s3cr3t-Pw)
set(rounds 30)
file(REMOVE_RECURSE "${WORK}")
include(${CMAKE_CURRENT_LIST_DIR}/E2ESupport.cmake)
make_pdm_installation(${ADMIN} "${WORK}/installation" ${password})
execute_process(COMMAND ${CMAKE_COMMAND} -E env "VANTOREL_INSTALL=${WORK}/installation"
                        "VANTOREL_DB_PASSWORD=${password}" "KOR_TRACE=*" ${KORVA} run --journal ${SCRIPT} ${password} ${rounds}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "korva run: exit status ${rc}")
endif()
expect_seen("${out}" "Answer with a stray quote: refused: " "Connected ${rounds} times in ${rounds} rounds")
if(NOT out MATCHES "PDM sessions open after ${rounds} rounds: [01]\n")
  message(FATAL_ERROR "the rounds left PDM sessions open")
endif()
# The password's two halves, on either side of the stray quote.
foreach(piece s3cr 3t-Pw)
  string(FIND "${out}${err}" "${piece}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the run shows a piece of the password: ${piece}")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
