# Open from the PDM as a second user: on a fresh PDM installation a first user saves a product with two parts
# and its drawing (examples/save.lua, in a folder of their own) and checks them in; their folder is then gone.
# The second user, with an empty work folder, opens the product through File > Open and the PDM's open dialog
# answered in the journal (examples/open.lua): the product's file comes from the vault, the parts it points
# to, missing from disk, come from the PDM through their descriptors, all into the work folder and read-only,
# and the tree shows their state. With a part's vault file gone, the rest opens and the user is told of the
# part; with the product's vault file gone, the same open opens nothing and says which document could not be
# brought.
file(REMOVE_RECURSE "${WORK}")
include(${CMAKE_CURRENT_LIST_DIR}/E2ESupport.cmake)
make_pdm_installation(${ADMIN} "${WORK}/installation" secret)
set(env ${CMAKE_COMMAND} -E env "VANTOREL_INSTALL=${WORK}/installation" "VANTOREL_DB_PASSWORD=secret")
first_user_checks_in_product("${WORK}/installation")

function(run_open out)
  execute_process(COMMAND ${env} ${KORVA} run ${SOURCE}/examples/open.lua RESULT_VARIABLE rc OUTPUT_VARIABLE o
                  ERROR_VARIABLE e)
  message("${o}${e}")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "open: exit status ${rc}")
  endif()
  set(${out} "${o}${e}" PARENT_SCOPE)
endfunction()

# Every further pattern is matched by the output of the open; `what` names the open in the failure.
function(expect_open_showed output what)
  foreach(seen ${ARGN})
    if(NOT output MATCHES "${seen}")
      message(FATAL_ERROR "${what} did not show \"${seen}\"")
    endif()
  endforeach()
endfunction()

run_open(opened)
set(work "${WORK}/installation/work")
expect_open_showed("${opened}" "the open" "dialog show \"File Open\"[^\n]*Sources \\[1\\] Vantorel"
             "dialog show \"VantorelOpenDialog\"[^\n]*Bracket.KORProduct"
             "File > Open: status 0, 1 opened, 0 failed"
             "opened ${work}/Bracket.KORProduct"
             "Documents in session after opening: 3"
             "Work folder Bracket.KORProduct: there" "Work folder Plate.KORPart: there" "Work folder Pin.KORPart: there"
             "In session ${work}/Bracket.KORProduct \\(read-only\\)"
             "In session ${work}/Plate.KORPart" "In session ${work}/Pin.KORPart"
             "Product Bracket: I_MaskCheckedIn" "Instance Plate.1: I_MaskCheckedIn" "Instance Pin.1: I_MaskCheckedIn")
if(opened MATCHES "not opened|[Ee]rror|VANTOREL:")
  message(FATAL_ERROR "the open reported a failure")
endif()
# The copies out of the vault are read-only, as their checked-in state says.
foreach(name Bracket.KORProduct Plate.KORPart Pin.KORPart)
  execute_process(COMMAND stat -c %A "${work}/${name}" OUTPUT_VARIABLE mode OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT mode MATCHES "^-r--r--r--$")
    message(FATAL_ERROR "${name} in the work folder is ${mode}, not read-only")
  endif()
endforeach()

# A part whose vault file is gone: the product and the other part open, and the user is told which document
# could not be opened.
# The work folder emptied, and the vault's file of document `name` gone.
function(lose_vault_file name)
  file(REMOVE_RECURSE "${work}")
  file(MAKE_DIRECTORY "${work}")
  file(GLOB_RECURSE vaulted "${WORK}/installation/*/${name}")
  if(NOT vaulted)
    message(FATAL_ERROR "no vault file of ${name} under ${WORK}/installation")
  endif()
  file(REMOVE ${vaulted})
endfunction()

lose_vault_file(Plate.KORPart)
run_open(partly)
expect_open_showed("${partly}" "the open of a product without a part's vault file"
             "File > Open: status 0, 1 opened, 0 failed" "OpenCopyFailed[^\n]*could not be brought from the vault[^\n]*Plate.KORPart"
             "Documents in session after opening: 2" "Work folder Bracket.KORProduct: there"
             "Work folder Plate.KORPart: missing" "Work folder Pin.KORPart: there" "Instance Pin.1: I_MaskCheckedIn")
count_matches("${partly}" "notify modal \"OpenCopyFailed\"" windows)
if(NOT windows EQUAL 1)
  message(FATAL_ERROR "the missing part was told in ${windows} windows, not one")
endif()

# A product whose vault file is gone is not opened, nothing else of it either, and the user is told.
lose_vault_file(Bracket.KORProduct)
run_open(refused)
expect_open_showed("${refused}" "the open of a product without its vault file"
             "OpenCopyFailed[^\n]*could not be brought from the vault[^\n]*Bracket.KORProduct"
             "File > Open: status 0, 0 opened, 0 failed" "Documents in session after opening: 0"
             "Work folder Bracket.KORProduct: missing" "Work folder Plate.KORPart: missing")
