# Replace selected revision through korva (replace_revision.lua), with and without the user interface, each on
# a fresh PDM installation: refused while the part is checked out (with the user interface, the report says
# why); with the user
# interface, the part checked in as revision B is replaced by revision A chosen in the PDM's revision view,
# its mask then saying released and not the latest, and the file on disk is A's; a part with changes not
# saved is refused (with the user interface after the question, declined by default; without it at once) and
# keeps its changes; the question names the part by its PDM name, now of revision A. Without the user interface no revision can be chosen, and none
# is put in place.
include(${CMAKE_CURRENT_LIST_DIR}/E2ESupport.cmake)

foreach(mode ui no-ui)
  set(installation "${WORK}/${mode}")
  file(REMOVE_RECURSE "${installation}")
  make_pdm_installation(${ADMIN} "${installation}" secret)
  set(switches)
  if(mode STREQUAL "no-ui")
    set(switches NO_UI)
  endif()
  korva_run("${installation}" secret out ${switches} SCRIPT ${SCRIPT} CHECK "${FAILURE_LOOK}")
  expect_seen("${out}"
    "replace while checked out: Plate.KORPart is checked out"
    "after the check in: Plate.KORPart is checked in,")
  if(mode STREQUAL "ui")
    expect_seen("${out}"
      "This document is checked out: its local file holds your work, which another revision would overwrite."
      "The window \"Replace with Selected Revision\" opened: \"2 object(s)\" ([1] Plate.KORPart A (101/12, state 3) [2] Plate.KORPart B (101/13, state 1) )"
      "replace by revision A: Plate.KORPart is released, not the latest revision,"
      "The window \"Replace Selected Revision (Modified Documents)\" opened: \"00000012 A is modified."
      "left to its default answer No."
      "replace while modified: Plate.KORPart is released, not the latest revision, changed, described \"changed, not saved\"")
  else()
    expect_unseen("${out}" "Replace with Selected Revision\" opened")
    # Without the user interface the report is not shown: the part stays as it was.
    expect_seen("${out}"
      "replace by revision A: Plate.KORPart is checked in,"
      "replace while modified: Plate.KORPart is checked in, changed, described \"changed, not saved\"")
  endif()
  file(REMOVE_RECURSE "${installation}")
endforeach()
