# Several documents selected in the product's tree and checked out in one command, through korva and
# examples/lifecycle.lua on a fresh PDM installation: the product, its parts and its drawing saved and
# checked in, then the two parts' nodes selected and "KORVtiLifeCycleCheckOut" run once. The PDM's dialog
# shows both objects at once; both parts are checked out, writable on disk and in session, with their
# masks; the product and the drawing, not selected, stay checked in and read-only.
file(REMOVE_RECURSE "${WORK}")
include(${CMAKE_CURRENT_LIST_DIR}/E2ESupport.cmake)
make_pdm_installation(${ADMIN} "${WORK}/installation" secret)
set(installation "${WORK}/installation")
set(work "${installation}/work")

korva_run_script("${installation}" secret out - secret admin save checkin)
korva_run_script("${installation}" secret out - secret admin select:Bracket.KORProduct=Plate.1,Pin.1 checkout)
expect_seen("${out}" "Step select:Bracket.KORProduct=Plate.1,Pin.1: 2 node(s) selected"
            "dialog show \"VantorelLifeCycle\" title=\"CHECKOUT\" text=\"2 object(s)\""
            "Instance Plate.1: I_MaskCheckedOut" "Instance Pin.1: I_MaskCheckedOut" "Product Bracket: I_MaskCheckedIn"
            "    Plate.KORPart\n" "    Pin.KORPart\n" "    Bracket.KORProduct (read-only)\n")
string(REGEX MATCHALL "dialog show \"VantorelLifeCycle\"" dialogs "${out}")
list(LENGTH dialogs shown)
if(NOT shown EQUAL 1)
  message(FATAL_ERROR "the check out of two selected documents showed ${shown} life-cycle dialogs, not one")
endif()
foreach(name Plate.KORPart Pin.KORPart)
  expect_pdm_revision("${installation}" "${work}" ${name} A 2 TRUE same)
  expect_writable("${work}/${name}" TRUE)
endforeach()
foreach(name Bracket.KORProduct Bracket.KORDrawing)
  expect_pdm_revision("${installation}" "${work}" ${name} A 1 TRUE same)
  expect_writable("${work}/${name}" FALSE)
endforeach()
file(REMOVE_RECURSE "${WORK}")
