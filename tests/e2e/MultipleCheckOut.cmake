# Several documents selected in the product's tree and checked out in one command, through korva and
# examples/lifecycle.lua on a fresh PDM installation: the product, its parts and its drawing saved and
# checked in, then the two parts' nodes selected and "KORVtiLifeCycleCheckOut" run once. The PDM's dialog
# shows both objects at once; both parts are checked out, writable on disk and in session, with their
# masks; the product and the drawing, not selected, stay checked in and read-only. The same without user
# interface (korva run --no-ui): no window, both parts checked out. Then with the plate and the pin in two
# folders of their own and the pin's vault file gone, the PDM checks out the plate's folder and cannot check
# out the pin's: with and without user interface the plate stays checked out, the pin checked in, and the
# report names the plate done and the pin not done (in its window when the user interface is on).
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

# A run without user interface that shows no window of the module; its output in `out`.
function(run_without_ui installation out)
  korva_run("${installation}" secret output NO_UI SCRIPT ${SCRIPT} ENV ${run_env} ARGS - secret admin ${ARGN})
  if(output MATCHES "#[0-9]+ (notify|messagebox|dialog|filedialog) [^\n]*")
    message(FATAL_ERROR "a run without user interface showed a window: ${CMAKE_MATCH_0}")
  endif()
  set(${out} "${output}" PARENT_SCOPE)
endfunction()

make_pdm_installation(${ADMIN} "${WORK}/no-ui" secret)
set(run_env)
run_without_ui("${WORK}/no-ui" out save checkin)
run_without_ui("${WORK}/no-ui" out select:Bracket.KORProduct=Plate.1,Pin.1 checkout)
foreach(name Plate.KORPart Pin.KORPart)
  expect_pdm_revision("${WORK}/no-ui" "${WORK}/no-ui/work" ${name} A 2 TRUE same)
  expect_writable("${WORK}/no-ui/work/${name}" TRUE)
endforeach()
expect_pdm_revision("${WORK}/no-ui" "${WORK}/no-ui/work" Bracket.KORProduct A 1 TRUE same)

# The plate in work/a, the pin in work/b, checked in; the pin's vault file then lost.
function(parts_in_two_folders installation)
  make_pdm_installation(${ADMIN} "${installation}" secret)
  file(MAKE_DIRECTORY "${installation}/work/a" "${installation}/work/b")
  korva_run("${installation}" secret out SCRIPT ${SCRIPT} ENV KORVA_PART_FOLDERS=a,b ARGS - secret admin save checkin)
  pdm_revision_line("${installation}" Pin.KORPart A line)
  if(NOT line MATCHES " vault ([^ ]+)")
    message(FATAL_ERROR "the pin has no vault file: ${line}")
  endif()
  file(REMOVE "${CMAKE_MATCH_1}")
endfunction()

# The plate's folder done, the pin's not: the PDM and the files say so.
function(expect_plate_only installation)
  expect_pdm_revision("${installation}" "${installation}/work/a" Plate.KORPart A 2 TRUE same)
  expect_writable("${installation}/work/a/Plate.KORPart" TRUE)
  pdm_revision_line("${installation}" Pin.KORPart A line)
  if(NOT line MATCHES " state 1 ")
    message(FATAL_ERROR "the pin, whose vault file is gone, is no longer checked in: ${line}")
  endif()
  expect_writable("${installation}/work/b/Pin.KORPart" FALSE)
endfunction()

parts_in_two_folders("${WORK}/folders")
korva_run("${WORK}/folders" secret out SCRIPT ${SCRIPT} ENV KORVA_PART_FOLDERS=a,b
          ARGS - secret admin select:Bracket.KORProduct=Plate.1,Pin.1 checkout)
expect_plate_only("${WORK}/folders")
string(REGEX MATCHALL "dialog show \"VantorelLifeCycle\"" dialogs "${out}")
list(LENGTH dialogs shown)
if(NOT shown EQUAL 2)
  message(FATAL_ERROR "the check out over two folders showed ${shown} life-cycle dialogs, not one per folder")
endif()
if(NOT out MATCHES "notify modal \"VantorelReport\"[^\n]*Checked out: [^\n]*a/Plate.KORPart[^\n]*Not checked out, [^\n]*b/Pin.KORPart")
  message(FATAL_ERROR "the report does not name the plate checked out and the pin not")
endif()

parts_in_two_folders("${WORK}/folders-no-ui")
set(run_env KORVA_PART_FOLDERS=a,b)
run_without_ui("${WORK}/folders-no-ui" out select:Bracket.KORProduct=Plate.1,Pin.1 checkout)
expect_plate_only("${WORK}/folders-no-ui")
file(REMOVE_RECURSE "${WORK}")
