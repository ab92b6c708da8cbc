# The save command on the roads a user meets beside the plain one, on a fresh PDM installation, through
# save_roads.lua (SCRIPT) and examples/lifecycle.lua (LIFECYCLE): the user-interface mode switched off and on
# by its commands, a PDM whose database cannot be written, a description longer than the PDM keeps, and a
# document another user changed while Vantorel holds it checked in. Every window shown has its catalogue text.
set(installation "${WORK}/installation")
set(database "${installation}/databases/VANTOREL.db")
# An earlier run stopped halfway may have left the database immutable.
execute_process(COMMAND chattr -i "${database}" OUTPUT_QUIET ERROR_QUIET)
file(REMOVE_RECURSE "${WORK}")
include(${CMAKE_CURRENT_LIST_DIR}/E2ESupport.cmake)
make_pdm_installation(${ADMIN} "${installation}" secret)
execute_process(COMMAND ${ADMIN} user add "${installation}" bob --password bobsecret --quick-hash RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "vantorel-admin user add: exit status ${rc}")
endif()

# One run of the script as LOGIN with PASSWORD, its steps after them; no window of it shows a bare key.
# With KORVA_RUN_NO_UI set, korva runs it without user interface.
function(run out password login)
  korva_run("${installation}" secret output SCRIPT ${SCRIPT} ARGS ${password} ${login} ${ARGN})
  expect_catalogue_texts("${output}")
  set(${out} "${output}" PARENT_SCOPE)
endfunction()

# A run without user interface shows no window.
function(expect_no_window output)
  if(output MATCHES "#[0-9]+ (notify|messagebox|dialog|filedialog) [^\n]*")
    message(FATAL_ERROR "a run without user interface showed a window: ${CMAKE_MATCH_0}")
  endif()
endfunction()

# What the run showed from the line that starts the step `step` up to the next step.
function(step_of output step out)
  string(FIND "${output}" "Step ${step}:" from)
  if(from EQUAL -1)
    message(FATAL_ERROR "no step ${step} in the run:\n${output}")
  endif()
  string(SUBSTRING "${output}" ${from} -1 rest)
  string(LENGTH "Step ${step}:" skip)
  string(SUBSTRING "${rest}" ${skip} -1 after)
  string(FIND "${after}" "\nStep " next)
  if(NOT next EQUAL -1)
    math(EXPR next "${next} + ${skip}")
    string(SUBSTRING "${rest}" 0 ${next} rest)
  endif()
  set(${out} "${rest}" PARENT_SCOPE)
endfunction()

# The save on a database that cannot be written: refused, the document not stored named, nothing changed.
function(check_save_on_read_only_database out)
  step_of("${out}" save refused)
  expect_seen("${refused}" "notify modal \"Vantorel Save Interrupted\""
              "Vantorel did not store this document: its file was not written"
              "${installation}/work/Plate.KORPart" "progress end \"ProgressTask\" text=\"failed: unspecified failure\"")
  file_hashes(files_after "${work}" Plate.KORPart Bracket.KORProduct)
  if(NOT files_after STREQUAL files_before)
    message(FATAL_ERROR "a save the PDM did not store rewrote files:\nbefore ${files_before}\nafter ${files_after}")
  endif()
  pdm_show("${installation}" pdm_after)
  if(NOT pdm_after STREQUAL pdm_before)
    message(FATAL_ERROR "a save the PDM could not write changed the PDM:\nbefore ${pdm_before}\nafter ${pdm_after}")
  endif()
endfunction()

# The user-interface mode: switched off, a save stores the documents with no PDM save dialog; switched on
# again, the next save shows it.
run(out secret admin uioff save describe:Plate.KORPart uion save)
expect_seen("${out}" "Step uioff: command KORVtiUIModeUnCheck: KORVtiUIModeUnCheck"
            "Step uion: command KORVtiUIModeCheck: KORVtiUIModeCheck")
step_of("${out}" save silent)
expect_seen("${silent}" "VANTOREL Save 1/5 - Saving objects" "progress end \"ProgressTask\" text=\"succeeded\"")
expect_unseen("${silent}" "dialog show \"VantorelSave\"")
string(FIND "${out}" "Step uion:" on_at)
string(SUBSTRING "${out}" ${on_at} -1 after_on)
step_of("${after_on}" save shown)
expect_seen("${shown}" "dialog show \"VantorelSave\"" "File: \\\"${installation}/work/Plate.KORPart\\\""
            "progress end \"ProgressTask\" text=\"succeeded\"")
pdm_show("${installation}" shown_pdm)
string(REGEX MATCHALL "state 0 \\(new\\) file [^\n]*" stored "${shown_pdm}")
list(LENGTH stored stored_count)
if(NOT stored_count EQUAL 5)
  message(FATAL_ERROR "the silent save did not store the 4 documents and the sheet:\n${shown_pdm}")
endif()

# A PDM whose database can no longer be written: the save fails, names the document it did not store, and
# neither its file nor the PDM changes; once writable again, the same save goes through.
set(work "${installation}/work")
file_hashes(files_before "${work}" Plate.KORPart Bracket.KORProduct)
pdm_show("${installation}" pdm_before)
execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 1.1)
run(out secret admin describe:Plate.KORPart readonly save writable)
execute_process(COMMAND chattr -i "${database}" OUTPUT_QUIET ERROR_QUIET)
string(FIND "${out}" "cannot make the PDM database read-only here" cannot)
if(cannot EQUAL -1)
  check_save_on_read_only_database("${out}")
else()
  # The other roads are still taken; the test is reported skipped once they all passed.
  set(read_only_untested TRUE)
endif()

run(out secret admin describe:Plate.KORPart save)
step_of("${out}" save again)
expect_seen("${again}" "progress end \"ProgressTask\" text=\"succeeded\"")
file_hashes(files_saved "${work}" Plate.KORPart)
list(GET files_before 0 plate_before)
if(files_saved STREQUAL plate_before)
  message(FATAL_ERROR "the save on a writable PDM again did not write Plate.KORPart")
endif()

# A definition of 300 characters into an attribute the PDM keeps at 257, which no mapping length cuts: the
# PDM leaves that value out and stores the product with its other values (the new description), and the
# save's report names the value and why; without user interface the same values reach the PDM.
foreach(no_ui FALSE TRUE)
  set(KORVA_RUN_NO_UI ${no_ui})
  run(out secret admin describe:Bracket.KORProduct define:Bracket.KORProduct=300 save:Bracket.KORProduct
      show:Bracket.KORProduct)
  step_of("${out}" save:Bracket.KORProduct refused)
  if(no_ui)
    # Nobody at the screen: no window, the report kept unshown; the PDM's contents below tell the rest.
    expect_no_window("${refused}")
  else()
    expect_seen("${refused}" "Vantorel refused a value and stored the document's other values:"
                "CN_DEFINITION (RQX_DEFINITION): the value holds 300 characters; its column holds at most 257 (Bracket.KORProduct)"
                "progress end \"ProgressTask\" text=\"succeeded\"")
  endif()
  if(NOT out MATCHES "Step show:Bracket.KORProduct: Bracket.KORProduct described in session in [0-9]+ characters: \"([^\"]*)\"")
    message(FATAL_ERROR "no description shown:\n${out}")
  endif()
  set(described "${CMAKE_MATCH_1}")
  pdm_show("${installation}" shown RQX_DESCRIPTION RQX_DEFINITION)
  if(NOT shown MATCHES "/Bracket.KORProduct\n    attribute RQX_DESCRIPTION = ([^\n]*)\n    attribute RQX_DEFINITION = ([^\n]*)")
    message(FATAL_ERROR "no attributes of Bracket.KORProduct in the PDM:\n${shown}")
  endif()
  if(NOT CMAKE_MATCH_1 STREQUAL described OR CMAKE_MATCH_2 MATCHES "described at length")
    message(FATAL_ERROR "the PDM holds description \"${CMAKE_MATCH_1}\" (the document \"${described}\") and definition "
                        "\"${CMAKE_MATCH_2}\"")
  endif()
endforeach()
set(KORVA_RUN_NO_UI FALSE)

# A save as of the pin into the work folder, the PDM's save dialog left to its default answer and then
# without user interface: each time the PDM names a file no other has, the document is stored there as a new
# object and written there, and the first pin keeps its object and its file.
file_hashes(pin_before "${work}" Pin.KORPart)
foreach(no_ui FALSE TRUE)
  set(KORVA_RUN_NO_UI ${no_ui})
  if(no_ui)
    set(named Document2.KORPart)
  else()
    set(named Document1.KORPart)
  endif()
  if(no_ui)
    run(out secret admin saveas:Pin.KORPart)
  else()
    # The product points at the pin: the user is warned it will go on pointing at the first file, and goes on.
    run(out secret admin answer:SaveAsWarning_PointingLinks=OK saveas:Pin.KORPart)
  endif()
  step_of("${out}" saveas:Pin.KORPart saved_as)
  if(no_ui)
    expect_no_window("${saved_as}")
  else()
    expect_seen("${saved_as}" "notify modal \"SaveAsWarning_PointingLinks\"" "-> OK (scripted)"
                "dialog show \"VantorelSave\"" "-> OK (default)"
                "progress end \"ProgressTask\" text=\"succeeded\"")
  endif()
  expect_seen("${saved_as}" "in session: ${named} at ${work}/${named}")
  pdm_show_line("${installation}" "file ${work}/${named}" "object of ${named}" named_line)
  if(NOT EXISTS "${work}/${named}")
    message(FATAL_ERROR "the save as did not write ${work}/${named}")
  endif()
endforeach()
set(KORVA_RUN_NO_UI FALSE)
file_hashes(pin_after "${work}" Pin.KORPart)
if(NOT pin_after STREQUAL pin_before)
  message(FATAL_ERROR "the save as changed the first pin's file")
endif()
pdm_show_line("${installation}" "file ${work}/Pin.KORPart" "object of Pin.KORPart" pin_line)

# A description of 300 characters into an attribute the PDM keeps at 80: the user is told it was cut, the
# document and its file keep it whole, and neither the next session's connect nor its load of the PDM's
# attributes writes the cut copy back into the document, its file or the vault.
run(out secret admin describe:Plate.KORPart=300 save show:Plate.KORPart)
expect_seen("${out}" "A value is longer than Vantorel keeps: CN_DESCRIPTIONREF (RQX_DESCRIPTION)"
            "is cut to its first 80 characters (Plate.KORPart)"
            "Step show:Plate.KORPart: Plate.KORPart described in session in 300 characters")
korva_run("${installation}" secret out SCRIPT ${LIFECYCLE} ARGS - secret admin checkin)
pdm_show_line("${installation}" "file [^ ]*/Plate.KORPart vault " "vault file of Plate.KORPart" plate_line)
string(REGEX REPLACE ".* vault ([^ ]*)/Plate.KORPart.*" "\\1" plate_vault "${plate_line}")
file_hashes(kept "${work}" Plate.KORPart)
file_hashes(kept_vault "${plate_vault}" Plate.KORPart)
execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 1.1)
run(out secret admin show:Plate.KORPart)
expect_seen("${out}" "Step show:Plate.KORPart: Plate.KORPart described in session in 300 characters")
file_hashes(kept_after "${work}" Plate.KORPart)
file_hashes(kept_vault_after "${plate_vault}" Plate.KORPart)
if(NOT kept_after STREQUAL kept OR NOT kept_vault_after STREQUAL kept_vault)
  message(FATAL_ERROR "the connect wrote into the file or the vault:\nbefore ${kept} ${kept_vault}\n"
                      "after ${kept_after} ${kept_vault_after}")
endif()

# A part open for a design comparison is compared, not saved: the save says so, naming it, and stores
# nothing; without user interface it stores nothing either.
pdm_show("${installation}" pdm_before)
run(out secret admin describe:Pin.KORPart compare:Pin.KORPart save:Pin.KORPart)
step_of("${out}" save:Pin.KORPart compared)
expect_seen("${compared}" "notify modal \"DesignCompare\""
            "Pin.KORPart is open for a design comparison: it is compared, not saved."
            "progress end \"ProgressTask\" text=\"failed")
expect_unseen("${compared}" "dialog show \"VantorelSave\"")
pdm_show("${installation}" pdm_after)
if(NOT pdm_after STREQUAL pdm_before)
  message(FATAL_ERROR "the save of a document open for comparison changed the PDM:\nbefore ${pdm_before}\nafter ${pdm_after}")
endif()
set(KORVA_RUN_NO_UI TRUE)
run(out secret admin describe:Pin.KORPart compare:Pin.KORPart save:Pin.KORPart)
set(KORVA_RUN_NO_UI FALSE)
step_of("${out}" save:Pin.KORPart compared)
expect_no_window("${compared}")
pdm_show("${installation}" pdm_after)
if(NOT pdm_after STREQUAL pdm_before)
  message(FATAL_ERROR "without user interface the save of a document open for comparison changed the PDM")
endif()

# Another user changes the checked-in part and saves: the save asks, naming the document and why it is left
# out; Cancel ends the save with nothing stored, OK goes on with the others (here none) and leaves it out.
pdm_show("${installation}" pdm_before)
run(out bobsecret bob describe:Plate.KORPart answer:CheckBeforeSave=Cancel save answer:CheckBeforeSave=OK save)
step_of("${out}" save declined)
expect_seen("${declined}" "notify modal \"CheckBeforeSave\"" "title=\"Vantorel Save\""
            "Vantorel holds them read-only (checked in, released, or checked out by another user)"
            "(Plate.KORPart): Checked In" "choices=[\"OK\",\"Cancel\"]" "-> Cancel (scripted) result=2"
            "progress end \"ProgressTask\" text=\"cancelled\"")
expect_unseen("${declined}" "dialog show \"VantorelSave\"")
string(FIND "${out}" "Step answer:CheckBeforeSave=OK:" ok_at)
string(SUBSTRING "${out}" ${ok_at} -1 after_ok)
step_of("${after_ok}" save accepted)
expect_seen("${accepted}" "notify modal \"CheckBeforeSave\"" "(Plate.KORPart): Checked In" "-> OK (scripted) result=1"
            "progress end \"ProgressTask\" text=\"succeeded\"")
pdm_show("${installation}" pdm_after)
if(NOT pdm_after STREQUAL pdm_before)
  message(FATAL_ERROR "the save of a document at risk changed the PDM:\nbefore ${pdm_before}\nafter ${pdm_after}")
endif()
file(REMOVE_RECURSE "${WORK}")
if(read_only_untested)
  message("SKIPPED: the PDM database cannot be made read-only on this machine")
endif()
