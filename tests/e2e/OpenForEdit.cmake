# Open for edit through korva, as a second user: on a fresh PDM installation a first user saves a product with
# two parts and its drawing (examples/save.lua, in a folder of their own) and checks them in. The second user
# opens the product through File > Open and ticks "open for edit" in the PDM's open dialog
# (examples/open.lua with KORVA_OPEN_FOR_EDIT): the product is checked out to him in one step and opened
# writable, its parts come read-only from the vault. Without the switch KORVTI_ALLOW_OPEN_FOR_EDIT the dialog
# offers no such choice and the product opens read-only, checked in.
file(REMOVE_RECURSE "${WORK}")
include(${CMAKE_CURRENT_LIST_DIR}/E2ESupport.cmake)

# A fresh installation in which the first user's product is checked in.
function(checked_in_product installation)
  make_pdm_installation(${ADMIN} "${installation}" secret)
  first_user_checks_in_product("${installation}")
endfunction()

checked_in_product("${WORK}/edit")
korva_run("${WORK}/edit" secret out SCRIPT ${SOURCE}/examples/open.lua
          ENV KORVA_OPEN_FOR_EDIT=1 KORVTI_ALLOW_OPEN_FOR_EDIT=1)
set(work "${WORK}/edit/work")
# The choice is offered (the dialog shows its box) and taken; the PDM's check out runs inside the open.
expect_seen("${out}" "File > Open: status 0, 1 opened, 0 failed" "chkOpenForEdit=off"
            "dialog show \"VantorelLifeCycle\" title=\"CHECKOUT\"" "Product Bracket: I_MaskCheckedOut")
expect_unseen("${out}" "no control chkOpenForEdit to check")
if(NOT out MATCHES "In session [^\n]*/Bracket.KORProduct\n")
  message(FATAL_ERROR "the product opened for edit is not in session writable")
endif()
expect_pdm_revision("${WORK}/edit" "${work}" Bracket.KORProduct A 2 TRUE same)
expect_writable("${work}/Bracket.KORProduct" TRUE)
foreach(name Plate.KORPart Pin.KORPart)
  expect_pdm_revision("${WORK}/edit" "${work}" ${name} A 1 TRUE same)
  expect_writable("${work}/${name}" FALSE)
endforeach()

checked_in_product("${WORK}/not-offered")
korva_run("${WORK}/not-offered" secret out SCRIPT ${SOURCE}/examples/open.lua ENV KORVA_OPEN_FOR_EDIT=1)
expect_seen("${out}" "no control chkOpenForEdit to check")
expect_unseen("${out}" "chkOpenForEdit=")
expect_pdm_revision("${WORK}/not-offered" "${WORK}/not-offered/work" Bracket.KORProduct A 1 TRUE any)
file(REMOVE_RECURSE "${WORK}")
