# A drawing's revision block through korva and examples/revision_block.lua on a fresh PDM installation:
# saved, checked in and released in one session, given a revision note in the PDM by vantorel-admin, and
# given a new release in a second session, the title block's revision and the block's rows read after each
# step. The release fills row 0 with the released revision and who approved it; the new release puts the new
# revision, not approved yet, in row 0 and the released one in row 1, with the note of its release. The
# release by the command writes into the drawing's file too: a session that is not connected finds the
# approver, the block's current row and its date in the vault's file of the released revision
# (examples/released_drawing.lua show).
file(REMOVE_RECURSE "${WORK}")
include(${CMAKE_CURRENT_LIST_DIR}/E2ESupport.cmake)
make_pdm_installation(${ADMIN} "${WORK}/installation" secret)
set(installation "${WORK}/installation")
set(output "")

# Runs the steps in a korva session of their own; what they print is added to `output`.
function(run_steps)
  korva_run_script("${installation}" secret run_output - - - ${ARGN})
  set(output "${output}${run_output}" PARENT_SCOPE)
endfunction()

# A note on the latest revision of the drawing, as an administrator gives it in the PDM.
function(add_note kind text)
  execute_process(COMMAND ${ADMIN} note add "${installation}" "${installation}/work/Gearbox.KORDrawing" ${kind} "${text}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE noted ERROR_VARIABLE errors)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "vantorel-admin note add: exit status ${rc}\n${noted}${errors}")
  endif()
endfunction()

run_steps(save checkin release)

# The vault's file of the released revision, read by a session that is not connected.
pdm_show("${installation}" shown)
if(NOT shown MATCHES "\\(KORVA Drawing\\) object [0-9]+ revision A latest state 3 \\(released\\) file [^\n]*/Gearbox\\.KORDrawing vault ([^\n]*/Gearbox\\.KORDrawing)")
  message(FATAL_ERROR "the PDM holds no released Gearbox.KORDrawing with a vault file:\n${shown}")
endif()
set(vault "${CMAKE_MATCH_1}")
korva_run("${installation}" secret in_vault SCRIPT ${RELEASED} CHECK "VANTOREL:|[Ee]rror|[Ff]ailed" ARGS show "${vault}")
if(NOT in_vault MATCHES "TB_APPROVED_BY=\"admin\" REV_LETTER_0=\"A\" REV_DATE_0=\"([^\"]*)\" REV_APPROVED_BY_0=\"admin\"")
  message(FATAL_ERROR "the vault's file ${vault} does not hold the release:\n${in_vault}")
endif()
if(CMAKE_MATCH_1 STREQUAL "")
  message(FATAL_ERROR "the vault's file ${vault} holds no approval date")
endif()

# The revision note of A's release, then a later note of another kind, which the block does not show.
add_note(7 "First issue for tooling")
add_note(3 "Reviewed by QA")
run_steps(newrelease)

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
  [[TB_REVISION="A" REV_LETTER_0="" REV_APPROVED_BY_0="" REV_LETTER_1="" REV_APPROVED_BY_1="" REV_NOTE_1=""]])
expect(release
  [[TB_REVISION="A" REV_LETTER_0="A" REV_APPROVED_BY_0="admin" REV_LETTER_1="" REV_APPROVED_BY_1="" REV_NOTE_1=""]])
expect(newrelease
  [[TB_REVISION="B" REV_LETTER_0="B" REV_APPROVED_BY_0="" REV_LETTER_1="A" REV_APPROVED_BY_1="admin" REV_NOTE_1="First issue for tooling"]])

# The PDM holds what the block shows: A released with its notes, B the latest, checked out.
pdm_show("${installation}" shown)
foreach(expected "revision A state 3 \\(released\\) file [^\n]*/Gearbox\\.KORDrawing[^\n]*\n(    link [^\n]*\n)*    note kind 7 by vantorel-admin on [^\n]* UTC: First issue for tooling\n    note kind 3 by vantorel-admin on [^\n]*: Reviewed by QA\n"
                 "revision B latest state 2 \\(checked out\\) file [^\n]*/Gearbox\\.KORDrawing")
  if(NOT shown MATCHES "${expected}")
    message(FATAL_ERROR "the PDM holds no ${expected}:\n${shown}")
  endif()
endforeach()
