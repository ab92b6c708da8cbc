# A drawing's revision block through korva and examples/revision_block.lua on a fresh PDM installation:
# saved, checked in, released and given a new release in one session, the title block's revision and the
# block's rows read after each step. The release fills row 0 with the released revision and who approved it;
# the new release puts the new revision, not approved yet, in row 0 and the released one in row 1.
file(REMOVE_RECURSE "${WORK}")
include(${CMAKE_CURRENT_LIST_DIR}/E2ESupport.cmake)
make_pdm_installation(${ADMIN} "${WORK}/installation" secret)
set(installation "${WORK}/installation")
execute_process(COMMAND ${CMAKE_COMMAND} -E env "VANTOREL_INSTALL=${installation}" "VANTOREL_DB_PASSWORD=secret"
                        ${KORVA} run ${SCRIPT}
                RESULT_VARIABLE rc OUTPUT_VARIABLE output ERROR_VARIABLE errors)
message("${output}${errors}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "korva run: exit status ${rc}")
endif()
if(errors MATCHES "VANTOREL:|[Ee]rror|[Ff]ailed" OR output MATCHES "VANTOREL:|[Ee]rror|[Ff]ailed")
  message(FATAL_ERROR "the run reported a failure")
endif()

# The line of values printed after `step`.
function(after step out)
  if(NOT output MATCHES "Step ${step}: command [A-Za-z]+: [A-Za-z]+\n  ([^\n]*)")
    message(FATAL_ERROR "no step ${step} in the output")
  endif()
  set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

function(expect step expected)
  after(${step} line)
  if(NOT line STREQUAL "${expected}")
    message(FATAL_ERROR "after ${step}:\n  expected ${expected}\n  got      ${line}")
  endif()
endfunction()

expect(checkin
  [[TB_REVISION="A" REV_LETTER_0="" REV_APPROVED_BY_0="" REV_LETTER_1="" REV_APPROVED_BY_1=""]])
expect(release
  [[TB_REVISION="A" REV_LETTER_0="A" REV_APPROVED_BY_0="admin" REV_LETTER_1="" REV_APPROVED_BY_1=""]])
expect(newrelease
  [[TB_REVISION="B" REV_LETTER_0="B" REV_APPROVED_BY_0="" REV_LETTER_1="A" REV_APPROVED_BY_1="admin"]])

# The PDM holds what the block shows: A released, B the latest, checked out.
execute_process(COMMAND ${ADMIN} show "${installation}" RESULT_VARIABLE rc OUTPUT_VARIABLE shown)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "vantorel-admin show: exit status ${rc}")
endif()
foreach(expected "revision A state 3 \\(released\\) file [^\n]*/Gearbox\\.KORDrawing"
                 "revision B latest state 2 \\(checked out\\) file [^\n]*/Gearbox\\.KORDrawing")
  if(NOT shown MATCHES "${expected}")
    message(FATAL_ERROR "the PDM holds no ${expected}:\n${shown}")
  endif()
endforeach()
