# A product's life in a fresh PDM installation with the host in batch (`korva run --no-ui`), one run of
# examples/lifecycle.lua per step: the save, the check in, the release, a new release checked in, a check
# out, a change saved, and the undo of that check out. Nobody is at the screen, so the module shows no window
# of its own (only the PDM's login, which the PDM asks itself): each step takes the road without dialogs, and
# the PDM, the vault and the work files end as on the dialog road.
file(REMOVE_RECURSE "${WORK}")
include(${CMAKE_CURRENT_LIST_DIR}/E2ESupport.cmake)
make_pdm_installation(${ADMIN} "${WORK}/installation" secret)
set(installation "${WORK}/installation")
set(work "${installation}/work")

# One batch run of the steps; it fails when the module showed any window, or the run reads as a failure.
function(run_steps out)
  korva_run("${installation}" secret output NO_UI SCRIPT ${SCRIPT} CHECK "VANTOREL:|[Ee]rror|[Ff]ailed|refused"
            ARGS - secret admin ${ARGN})
  if(output MATCHES "#[0-9]+ (notify|messagebox|dialog|filedialog) [^\n]*")
    message(FATAL_ERROR "a run without user interface showed a window: ${CMAKE_MATCH_0}")
  endif()
  set(${out} "${output}" PARENT_SCOPE)
endfunction()

function(expect name revision state latest vault)
  expect_pdm_revision("${installation}" "${work}" ${name} ${revision} ${state} ${latest} ${vault})
endfunction()

set(documents Bracket.KORDrawing Bracket.KORProduct Plate.KORPart Pin.KORPart)

run_steps(out save)
foreach(name ${documents})
  expect(${name} A 0 TRUE -)
endforeach()

run_steps(out checkin)
expect_seen("${out}" "Product Bracket: I_MaskCheckedIn" "Instance Plate.1: I_MaskCheckedIn")
foreach(name ${documents})
  expect(${name} A 1 TRUE same)
  expect_writable("${work}/${name}" FALSE)
endforeach()

run_steps(out release)
expect_seen("${out}" "Product Bracket: I_MaskReleased1" "Instance Pin.1: I_MaskReleased1")
foreach(name ${documents})
  expect(${name} A 3 TRUE same)
endforeach()

run_steps(out newrelease:Bracket.KORProduct checkin:Bracket.KORProduct)
expect(Bracket.KORProduct A 3 FALSE same)
expect(Bracket.KORProduct B 1 TRUE same)

run_steps(out checkout:Bracket.KORProduct)
expect_seen("${out}" "Product Bracket: I_MaskCheckedOut" "Instance Plate.1: I_MaskReleased1")
expect(Bracket.KORProduct B 2 TRUE same)
expect_writable("${work}/Bracket.KORProduct" TRUE)

# A change saved, then thrown away by the undo: the file comes back from the vault without it.
run_steps(out change:Bracket.KORProduct save)
file(READ "${work}/Bracket.KORProduct" saved)
string(FIND "${saved}" "changed after the new release" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the change did not reach the product's file")
endif()
run_steps(out undo:Bracket.KORProduct)
expect_seen("${out}" "Product Bracket: I_MaskCheckedIn")
expect(Bracket.KORProduct B 1 TRUE same)
expect_writable("${work}/Bracket.KORProduct" FALSE)
file(READ "${work}/Bracket.KORProduct" undone)
string(FIND "${undone}" "changed after the new release" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "the undo check out left the change in the product's file")
endif()
# The two released parts selected in the product's tree get a new release in one command.
run_steps(out select:Bracket.KORProduct=Plate.1,Pin.1 newrelease:Bracket.KORProduct)
expect_seen("${out}" "Instance Plate.1: I_MaskCheckedOut" "Instance Pin.1: I_MaskCheckedOut" "    Plate.KORPart\n"
            "    Pin.KORPart\n")
foreach(name Plate.KORPart Pin.KORPart)
  expect(${name} A 3 FALSE same)
  expect(${name} B 2 TRUE -)
  expect_writable("${work}/${name}" TRUE)
endforeach()
file(REMOVE_RECURSE "${WORK}")
