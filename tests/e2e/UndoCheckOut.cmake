# The check out on the fly and the undo check out on a fresh PDM installation, as users drive them through
# korva and examples/lifecycle.lua, with the tools option AutoCheckOut on: a checked-in product modified is
# proposed for check out once the host is idle and checked out when the user says yes; with the product and a
# part checked out and changed on disk, an undo of the drawing's tree that the user declines at the question
# about the modified documents leaves the PDM and the files as they were; accepted, it brings every file back
# from the vault and the documents back in session as checked in; the undo of a new release removes the new
# revision and the one before is the latest again; a part is undone while its product is open, once the
# product's changes are saved.
file(REMOVE_RECURSE "${WORK}")
include(${CMAKE_CURRENT_LIST_DIR}/E2ESupport.cmake)
make_pdm_installation(${ADMIN} "${WORK}/installation" secret)
set(installation "${WORK}/installation")
set(work "${installation}/work")
file(WRITE "${WORK}/settings/VantorelToolsOptions.KORSettings" "KORSettings 1\nAutoCheckOut\tbool\t-\t1\n")

function(run_steps out)
  korva_run("${installation}" secret output SCRIPT ${SCRIPT}
            ENV "KOR_SETTINGS_DIR=${WORK}/settings" "KORVTI_PROPAGATE_UNDO_CHECK_OUT=1" ARGS - secret admin ${ARGN})
  set(${out} "${output}" PARENT_SCOPE)
endfunction()



# The PDM's line of the latest revision of document `name`'s object.
function(latest_line name out)
  pdm_show_line("${installation}" "^  class [0-9]+ .* latest .* file [^ ]*/${name}( |$)" "latest revision of ${name}" line)
  set(${out} "${line}" PARENT_SCOPE)
endfunction()

function(expect_state name revision state)
  latest_line(${name} line)
  if(NOT line MATCHES " revision ${revision} latest state ${state} ")
    message(FATAL_ERROR "${name}: expected revision ${revision} latest in state ${state}: ${line}")
  endif()
endfunction()

# The work file of `name` is its latest revision's vault file, byte for byte.
function(expect_vault_file name)
  latest_line(${name} line)
  if(NOT line MATCHES " vault ([^ ]+)")
    message(FATAL_ERROR "${name} has no vault file: ${line}")
  endif()
  file(SHA256 "${CMAKE_MATCH_1}" in_vault)
  file(SHA256 "${work}/${name}" in_work)
  if(NOT in_vault STREQUAL in_work)
    message(FATAL_ERROR "the work file of ${name} is not its vault file")
  endif()
endfunction()

run_steps(out save checkin)
expect_state(Bracket.KORProduct A 1)

# Modified while checked in: proposed once the host is idle, and checked out on yes.
run_steps(out answer:GlobalCheckOut=Yes change:Bracket.KORProduct)
expect_seen("${out}" "notify modal \"GlobalCheckOut\"" "Check out this document now?" "-> Yes (scripted) result=3"
            "dialog show \"VantorelLifeCycle\" title=\"CHECKOUT\"")
expect_state(Bracket.KORProduct A 2)

run_steps(out checkout:Plate.KORPart change:Bracket.KORProduct save)
expect_state(Plate.KORPart A 2)
pdm_show("${installation}" checked_out)
file(SHA256 "${work}/Bracket.KORProduct" changed_product)

# Declined at the question about the modified documents: nothing changes, the local file included.
run_steps(out change:Bracket.KORProduct answer:UndoCheckOut=Yes answer:UndoCOUnloadDirty=No undo)
expect_seen("${out}" "notify modal \"UndoCheckOut\"" "Documents to undo are modified (${work}/Bracket.KORProduct ...)"
            "notify answer \"UndoCOUnloadDirty\" style=0x8800200 title=\"Undo Check Out\" -> No")
pdm_show("${installation}" after_declined)
if(NOT after_declined STREQUAL checked_out)
  message(FATAL_ERROR "a declined undo changed the PDM:\nbefore ${checked_out}\nafter ${after_declined}")
endif()
file(SHA256 "${work}/Bracket.KORProduct" kept_product)
if(NOT kept_product STREQUAL changed_product)
  message(FATAL_ERROR "a declined undo changed the product's file")
endif()

# Accepted: every file from the vault, the documents back in session, checked in.
run_steps(out change:Bracket.KORProduct answer:UndoCheckOut=Yes answer:UndoCOUnloadDirty=Yes undo)
# Reloaded from the restored files: checked in, not modified, read-only.
expect_seen("${out}" "Tree and documents after undo:\n    Product Bracket: I_MaskCheckedIn\n      Instance Plate.1: I_MaskCheckedIn\n      Instance Pin.1: I_MaskCheckedIn\n"
            "    Bracket.KORProduct (read-only)\n" "    Plate.KORPart (read-only)\n")
foreach(name Bracket.KORProduct Plate.KORPart Pin.KORPart Bracket.KORDrawing)
  expect_state(${name} A 1)
  expect_vault_file(${name})
endforeach()

# The undo of a new release takes the new revision away.
run_steps(out release newrelease:Bracket.KORProduct)
expect_state(Bracket.KORProduct B 2)
run_steps(out answer:UndoCheckOut=Yes undo)
expect_state(Bracket.KORProduct A 3)
pdm_show("${installation}" shown)
if(shown MATCHES "revision B [^\n]*Bracket.KORProduct")
  message(FATAL_ERROR "the new revision is still in the PDM:\n${shown}")
endif()
expect_vault_file(Bracket.KORProduct)

# A part checked out under its checked-out product, both open and changed: the undo of the part is refused
# while the product holds unsaved changes, and names the product to save; once it is saved, the same undo
# brings the part back from the vault with the product open, and the product keeps its saved change.
# On a fresh installation: the one above holds released documents now.
file(REMOVE_RECURSE "${installation}")
make_pdm_installation(${ADMIN} "${installation}" secret)
run_steps(out save checkin)
run_steps(out checkout:Plate.KORPart checkout:Bracket.KORProduct change:Plate.KORPart change:Bracket.KORProduct
          undo:Plate.KORPart save undo:Plate.KORPart)
expect_seen("${out}" "notify modal \"Warning\" style=0x10100200 title=\"\\\"Undo Check Out\\\" command aborted\""
            "it is recommended to perform a save operation on documents:\\nBracket.KORProduct\\n\""
            "Tree and documents after undo:Plate.KORPart:\n    Product Bracket: I_MaskCheckedOut\n      Instance Plate.1: I_MaskCheckedOut\n"
            "Tree and documents after undo:Plate.KORPart:\n    Product Bracket: I_MaskCheckedOut\n      Instance Plate.1: I_MaskCheckedIn\n")
expect_state(Plate.KORPart A 1)
expect_vault_file(Plate.KORPart)
expect_state(Bracket.KORProduct A 2)
file(READ "${work}/Bracket.KORProduct" product_file)
string(FIND "${product_file}" "changed after the new release" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the product lost its saved change with the undo of its part")
endif()
file(REMOVE_RECURSE "${WORK}")
