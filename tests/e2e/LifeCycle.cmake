# A product's life in a fresh PDM installation, as users drive it through korva and examples/lifecycle.lua:
# its parts and drawing saved, checked in, released, given a new release, checked in, checked out, changed,
# saved and checked in again, one run per step; after each the test reads what the PDM holds (states,
# revisions, vault files) itself. Between the steps a second user, without the right to release, tries to
# release, and tries to check in what the first user checked out: both are refused, say why in the journal
# and change nothing.
file(REMOVE_RECURSE "${WORK}")
include(${CMAKE_CURRENT_LIST_DIR}/E2ESupport.cmake)
make_pdm_installation(${ADMIN} "${WORK}/installation" secret)
set(installation "${WORK}/installation")
set(work "${installation}/work")
execute_process(COMMAND ${ADMIN} user add "${installation}" bob --password bobsecret --quick-hash RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "vantorel-admin user add: exit status ${rc}")
endif()
execute_process(COMMAND ${ADMIN} user deny "${installation}" bob APPROVE RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "vantorel-admin user deny: exit status ${rc}")
endif()

# One run of the script as `login` with the steps given; its output in `out`.
function(run_steps login password out)
  korva_run("${installation}" secret output SCRIPT ${SCRIPT} ARGS - ${password} ${login} ${ARGN})
  set(${out} "${output}" PARENT_SCOPE)
endfunction()


# The PDM's line for revision `revision` of document `name`'s object.
function(pdm_line name revision out)
  pdm_revision_line("${installation}" ${name} ${revision} line)
  set(${out} "${line}" PARENT_SCOPE)
endfunction()

function(expect name revision state latest vault)
  expect_pdm_revision("${installation}" "${work}" ${name} ${revision} ${state} ${latest} ${vault})
endfunction()

set(documents Bracket.KORDrawing Bracket.KORProduct Plate.KORPart Pin.KORPart)

run_steps(admin secret out save)
foreach(name ${documents})
  expect(${name} A 0 TRUE -)
endforeach()

run_steps(admin secret out checkin)
expect_seen("${out}" "dialog show \"VantorelLifeCycle\" title=\"CHECKIN\"" "Product Bracket: I_MaskCheckedIn"
            "Instance Plate.1: I_MaskCheckedIn")
foreach(name ${documents})
  expect(${name} A 1 TRUE same)
  expect_writable("${work}/${name}" FALSE)
endforeach()

# A user without the right to release is refused by the PDM, which says why; nothing changes.
pdm_show("${installation}" before)
run_steps(bob bobsecret out release)
expect_seen("${out}" "APPROVE refused: the user bob has no right to APPROVE")
pdm_show("${installation}" after)
if(NOT after STREQUAL before)
  message(FATAL_ERROR "a refused release changed the PDM:\nbefore ${before}\nafter ${after}")
endif()

run_steps(admin secret out release)
expect_seen("${out}" "Product Bracket: I_MaskReleased1")
foreach(name ${documents})
  expect(${name} A 3 TRUE same)
endforeach()

run_steps(admin secret out newrelease:Bracket.KORProduct)
expect_seen("${out}" "Product Bracket: I_MaskCheckedOut" "Instance Plate.1: I_MaskReleased1")
expect(Bracket.KORProduct A 3 FALSE same)
expect(Bracket.KORProduct B 2 TRUE -)
expect_writable("${work}/Bracket.KORProduct" TRUE)
foreach(name Plate.KORPart Pin.KORPart Bracket.KORDrawing)
  expect(${name} A 3 TRUE same)
endforeach()

run_steps(admin secret out checkin:Bracket.KORProduct)
expect(Bracket.KORProduct B 1 TRUE same)
expect(Bracket.KORProduct A 3 FALSE same)

run_steps(admin secret out checkout:Bracket.KORProduct)
expect(Bracket.KORProduct B 2 TRUE same)
expect_writable("${work}/Bracket.KORProduct" TRUE)
pdm_line(Bracket.KORProduct B checked_out)
if(NOT checked_out MATCHES "checked out by admin")
  message(FATAL_ERROR "the check out does not say who holds it: ${checked_out}")
endif()

# Another user cannot check in what the first one checked out.
pdm_show("${installation}" before)
run_steps(bob bobsecret out checkin:Bracket.KORProduct)
expect_seen("${out}" "CHECKIN refused: " "is checked out by admin, not by bob")
pdm_show("${installation}" after)
if(NOT after STREQUAL before)
  message(FATAL_ERROR "a refused check in changed the PDM:\nbefore ${before}\nafter ${after}")
endif()

# The checked-out revision changed and saved keeps its file where it lies until it is checked in again.
pdm_line(Bracket.KORProduct B line)
string(REGEX MATCH " vault ([^ ]+)" ignored "${line}")
set(old_vault "${CMAKE_MATCH_1}")
run_steps(admin secret out change:Bracket.KORProduct save)
file(READ "${work}/Bracket.KORProduct" saved)
string(FIND "${saved}" "changed after the new release" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the change did not reach the product's file")
endif()
expect(Bracket.KORProduct B 2 TRUE any)
file(READ "${old_vault}" vaulted)
string(FIND "${vaulted}" "changed after the new release" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "the vault took the change before the check in")
endif()

run_steps(admin secret out checkin:Bracket.KORProduct)
expect(Bracket.KORProduct B 1 TRUE same)
expect(Bracket.KORProduct A 3 FALSE any)
expect_writable("${work}/Bracket.KORProduct" FALSE)
pdm_line(Bracket.KORProduct B line)
string(REGEX MATCH " vault ([^ ]+)" ignored "${line}")
file(READ "${CMAKE_MATCH_1}" vaulted)
string(FIND "${vaulted}" "changed after the new release" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the vault's file of the product lacks the change checked in")
endif()
file(REMOVE_RECURSE "${WORK}")
