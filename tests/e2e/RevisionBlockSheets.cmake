# A drawing and its sheet, which the PDM keeps as two objects of the drawing's one file, through korva and
# examples/revision_block.lua on fresh PDM installations: a new release and a check out take the sheet along,
# so that the check in after them saves and checks in both, at the drawing's revision; an undo of the new
# release takes both new revisions away.
include(${CMAKE_CURRENT_LIST_DIR}/E2ESupport.cmake)

# Runs the steps on a fresh installation in the folder; `out` is what vantorel-admin shows of it afterwards.
function(run_steps folder out)
  file(REMOVE_RECURSE "${folder}")
  make_pdm_installation(${ADMIN} "${folder}" secret)
  korva_run_script("${folder}" secret output - - - ${ARGN})
  pdm_show("${folder}" shown)
  message("${shown}")
  set(${out} "${shown}" PARENT_SCOPE)
endfunction()

# The ids of the latest revisions of the drawing's file at the revision, in the state (its number and name).
function(latest_of shown revision state out)
  string(REGEX MATCHALL "object [0-9]+ revision ${revision} latest state ${state} [^\n]*/Gearbox\\.KORDrawing vault"
         lines "${shown}")
  set(ids)
  foreach(line ${lines})
    string(REGEX MATCH "^object ([0-9]+)" ignored "${line}")
    list(APPEND ids ${CMAKE_MATCH_1})
  endforeach()
  set(${out} ${ids} PARENT_SCOPE)
endfunction()

# Both objects of the file at the revision, checked in, the drawing linked to the sheet of the same revision.
function(expect_both_checked_in shown revision)
  latest_of("${shown}" ${revision} "1 \\(checked in\\)" ids)
  list(LENGTH ids count)
  if(NOT count EQUAL 2)
    message(FATAL_ERROR "the PDM holds not the drawing and its sheet at revision ${revision}, checked in:\n${shown}")
  endif()
  list(GET ids 0 first)
  list(GET ids 1 second)
  if(NOT shown MATCHES "object ${first} revision ${revision} latest [^\n]*\n    link RQX_KOR_DESIGN_LNK to class 103 object ${second} ")
    message(FATAL_ERROR "the drawing ${first} is not linked to its sheet ${second} of revision ${revision}:\n${shown}")
  endif()
  if(shown MATCHES "revision [A-Z]+ latest state 2")
    message(FATAL_ERROR "an object is left checked out:\n${shown}")
  endif()
endfunction()

run_steps("${WORK}/new-release" shown save checkin release newrelease checkin)
expect_both_checked_in("${shown}" B)
if(NOT shown MATCHES "revision A state 3 \\(released\\)[^\n]*\n    link RQX_KOR_DESIGN_LNK[^\n]*\n[^\n]*revision A state 3 \\(released\\)")
  message(FATAL_ERROR "the released revision A of the drawing and of its sheet is not kept:\n${shown}")
endif()

run_steps("${WORK}/check-out" shown save checkin checkout change save checkin)
expect_both_checked_in("${shown}" A)
# The second check in gave each object a new vault copy.
if(NOT shown MATCHES "vault [^\n]*/12-2/Gearbox\\.KORDrawing" OR NOT shown MATCHES "vault [^\n]*/13-2/Gearbox\\.KORDrawing")
  message(FATAL_ERROR "the check in after the check out did not check in both objects:\n${shown}")
endif()

# An undo of the new release removes both new revisions; the next new release and check in take both along
# again.
run_steps("${WORK}/undo" shown save checkin release newrelease save undocheckout newrelease save checkin)
expect_both_checked_in("${shown}" B)
latest_of("${shown}" A "3 \\(released\\)" released)
if(released)
  message(FATAL_ERROR "revision A is still the latest:\n${shown}")
endif()
count_matches("${shown}" "revision B " count)
if(NOT count EQUAL 2)
  message(FATAL_ERROR "the undone revisions B are still in the PDM:\n${shown}")
endif()
