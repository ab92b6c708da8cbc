# The main job as `make demo` runs it (scripts/demo.sh on the build tree BUILD): it reads as a story, each
# step in words; no registration tables, no empty journal, no status in hexadecimal, nothing that reads as a
# failure.
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=KORVA_SHOW_JOURNAL bash ${DEMO} ${BUILD}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "scripts/demo.sh: exit status ${rc}")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/E2ESupport.cmake)
expect_seen("${out}"
  "== 1. A product built on disk and reopened, without the PDM"
  "The session holds:"
  "== 2. Connecting to the PDM and disconnecting again"
  "The window \"Vantorel Login\" opened"
  "The status bar's PDM field reads \"Connected\"."
  "== 3. Saving a new product into the PDM, twice"
  "The PDM installation holds 11 objects of its own set-up"
  "    VANTOREL Save 1/5 - Saving objects: Bracket.KORDrawing, Bracket.KORProduct, Plate.KORPart, Pin.KORPart\n    VANTOREL Save 2/5 - Saving files\n"
  "VANTOREL Save 4/5 - Updating links"
  "It ended: succeeded."
  "In the PDM, Plate.KORPart revision A (object 15): made, new"
  "Nothing changed in the session, the work folder or the PDM."
  "== 4. A product's whole life in the PDM"
  "In session, Bracket.KORDrawing: checked in (was new), now read-only"
  "its file copied into the vault as 12-1/Bracket.KORDrawing"
  "In the PDM, Bracket.KORProduct revision B (object 17): made, checked out by admin"
  "In the PDM, Bracket.KORProduct revision B (object 17): checked in (was checked out)")
foreach(unexpected "0x[0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f]"
                   "Dictionary entries of the module" "No commands are available" "Journal: 0 entries" "--- journal ---"
                   "#[0-9]+ (dialog|progress|statusbar)" "VANTOREL Save 1/5 - Saving objects\n *VANTOREL Save 1/5"
                   "${FAILURE_LOOK}")
  if("${out}${err}" MATCHES "${unexpected}")
    message(FATAL_ERROR "the main job prints '${CMAKE_MATCH_0}'")
  endif()
endforeach()
