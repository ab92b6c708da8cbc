# The PDM screen commands through korva (pdm_screens.lua), with and without the user interface, each run on a
# fresh PDM installation: every command is found by its name and shows nothing while not connected; once the
# product is in the PDM the query screens, the class management, the property group types and the PDM's main
# window open, the link settings write the project
# and parent chosen there, locate shows the current document and then the two selected parts, where used
# shows the product using the plate, and a plate changed but not saved is refused with the warning.
include(${CMAKE_CURRENT_LIST_DIR}/E2ESupport.cmake)

foreach(mode ui no-ui)
  set(installation "${WORK}/${mode}")
  file(REMOVE_RECURSE "${installation}")
  make_pdm_installation(${ADMIN} "${installation}" secret)
  if(mode STREQUAL "no-ui")
    korva_run("${installation}" secret out NO_UI SCRIPT ${SCRIPT} CHECK "${FAILURE_LOOK}")
  else()
    korva_run("${installation}" secret out SCRIPT ${SCRIPT} CHECK "${FAILURE_LOOK}")
  endif()
  foreach(command KORVtiFindDocByQuery KORVtiFindDocByAttributes KORVtiFindDocByExample KORVtiClassManagement
                  KORVtiDefaultLinkSettings KORVtiPropertiesManagement KORVtiSwitchToVantorel KORVtiWhereUsed KORVtiLocate)
    expect_seen("${out}" "The user runs ${command}.\n  ${command} while not connected: 0 window(s).")
  endforeach()
  expect_seen("${out}"
    "Shown VantorelQueryEditor show: 3 object(s) ([1] Bracket.KORProduct A"
    "Shown VantorelQueryByAttribute show: 3 object(s)"
    "Shown VantorelQueryByExample show: 3 object(s)"
    "Shown VantorelClassManagement show: Classes of KORVA"
    "Shown VantorelPropertyGroupTypes show: Property group types of KORVA"
    "Shown VantorelMainWindow show: session of admin"
    "Shown VantorelLinkSettings answer:  () OK"
    "Shown VantorelObjectView show: 1 object(s) ([1] Bracket.KORProduct A"
    "KORVtiLocate on the current product: 1 window(s)."
    "Shown VantorelObjectView show: 2 object(s) ([1] Plate.KORPart A (101/13, state 0) [2] Pin.KORPart A"
    "Shown VantorelWhereUsedView show: 1 object(s) (Plate.KORPart A is used by 1: [1] Bracket.KORProduct A"
    "Shown VantorelLocateWarning answer:  () OK\n  KORVtiLocate on the changed plate: 1 window(s).")
  # The link settings' choice, line 2 of the documents (the plate) as parent, is what the PDM keeps.
  expect_seen("${out}" "The PDM keeps the parent 13 of class 101.")
  file(REMOVE_RECURSE "${installation}")
endforeach()
