# A drawing released in the PDM's own window while it is open in the session, on a fresh PDM installation: saved
# into the PDM and checked in (examples/released_drawing.lua prepare), released in the PDM's window in a second
# run (examples/pdm_window.lua); then a third run, not connected, opens the released drawing's file from the
# vault and finds in it what the release wrote: the approver in the title block, the current row of the
# revision block with its letter, date and approver. The local copy carries the same and is read-only.
file(REMOVE_RECURSE "${WORK}")
include(${CMAKE_CURRENT_LIST_DIR}/E2ESupport.cmake)
make_pdm_installation(${ADMIN} "${WORK}/installation" secret)
set(installation "${WORK}/installation")
set(work "${installation}/work")
file(MAKE_DIRECTORY "${work}")
set(drawing "${work}/Release.KORDrawing")

function(run_script script out)
  korva_run("${installation}" secret output SCRIPT ${script} CHECK "${FAILURE_LOOK}" ARGS ${ARGN})
  set(${out} "${output}" PARENT_SCOPE)
endfunction()

# What the drawing's file at `path` holds, read by a session that is not connected.
function(expect_release_in path)
  run_script(${RELEASED} out show "${path}")
  if(NOT out MATCHES "TB_APPROVED_BY=\"admin\" REV_LETTER_0=\"A\" REV_DATE_0=\"([^\"]*)\" REV_APPROVED_BY_0=\"admin\"")
    message(FATAL_ERROR "${path} does not hold the release:\n${out}")
  endif()
  if(CMAKE_MATCH_1 STREQUAL "" OR CMAKE_MATCH_1 STREQUAL "?")
    message(FATAL_ERROR "${path} holds no approval date: \"${CMAKE_MATCH_1}\"")
  endif()
endfunction()

run_script(${RELEASED} out prepare "${work}")
expect_seen("${out}" "The user runs KORVtiLifeCycleRegister.")

run_script(${WINDOW} out "${drawing}" APPROVE)
expect_seen("${out}" "APPROVE in the PDM window on ${drawing}: status 0")

# The released drawing and the vault file the PDM keeps of it.
pdm_show("${installation}" shown)
if(NOT shown MATCHES "\\(KORVA Drawing\\) object [0-9]+ revision A latest state 3 \\(released\\) file [^\n]*/Release\\.KORDrawing vault ([^\n]*/Release\\.KORDrawing)")
  message(FATAL_ERROR "the PDM holds no released Release.KORDrawing with a vault file:\n${shown}")
endif()
set(vault "${CMAKE_MATCH_1}")
expect_release_in("${vault}")
expect_release_in("${drawing}")
expect_writable("${drawing}" FALSE)
file(REMOVE_RECURSE "${WORK}")
