# A document checked in to a fresh PDM installation is copied back from the vault through korva, as the host's
# integration layer asks the engine for it: into the PDM work folder the user emptied, then, with the work
# folder moved to a second folder, into that one and opened there. Each copy is read-only and holds what the
# vault holds; a copy over a file the user changed there is refused and the change kept.
file(REMOVE_RECURSE "${WORK}")
include(${CMAKE_CURRENT_LIST_DIR}/E2ESupport.cmake)
make_pdm_installation(${ADMIN} "${WORK}/installation" secret)
set(installation "${WORK}/installation")
set(work "${installation}/work")
set(second "${WORK}/second")
file(MAKE_DIRECTORY "${second}")

function(run out script)
  korva_run("${installation}" secret output SCRIPT ${script} ARGS ${ARGN})
  set(${out} "${output}" PARENT_SCOPE)
endfunction()



function(expect_same path vault)
  file(SHA256 "${path}" copied)
  file(SHA256 "${vault}" kept)
  if(NOT copied STREQUAL kept)
    message(FATAL_ERROR "${path} does not hold what the vault holds")
  endif()
endfunction()

# The product with its parts and drawing saved and checked in by the module's commands.
run(out ${LIFECYCLE} - secret admin save checkin)

execute_process(COMMAND ${ADMIN} show "${installation}" RESULT_VARIABLE rc OUTPUT_VARIABLE shown)
string(REPLACE "\n" ";" lines "${shown}")
set(plate "")
foreach(line ${lines})
  if(line MATCHES "^  class ([0-9]+) .* object ([0-9]+) .* state 1 .* file [^ ]*/Plate\\.KORPart .*vault ([^ ]+)")
    set(class_id ${CMAKE_MATCH_1})
    set(object_id ${CMAKE_MATCH_2})
    set(vault "${CMAKE_MATCH_3}")
    set(plate "${line}")
  endif()
endforeach()
if(plate STREQUAL "")
  message(FATAL_ERROR "no checked-in Plate.KORPart with a vault file in the PDM:\n${shown}")
endif()

# Back into the work folder the user emptied of it.
file(REMOVE "${work}/Plate.KORPart")
run(out ${SCRIPT} ${object_id} ${class_id} copy)
expect_seen("${out}" "Command KORVtiConnect: KORVtiConnect" "Copied to ${work}/Plate.KORPart")
expect_same("${work}/Plate.KORPart" "${vault}")
expect_writable("${work}/Plate.KORPart" FALSE)

# The work folder moved to a second folder: the copy goes there, and is opened.
file(READ "${installation}/VNTREL32.INI" ini)
string(REPLACE "WorkDirectory=${work}" "WorkDirectory=${second}" ini "${ini}")
file(WRITE "${installation}/VNTREL32.INI" "${ini}")
run(out ${SCRIPT} ${object_id} ${class_id} open)
expect_seen("${out}" "Copied to ${second}/Plate.KORPart" "In session: Plate.KORPart (read-only)")
expect_same("${second}/Plate.KORPart" "${vault}")
expect_writable("${second}/Plate.KORPart" FALSE)

# A change the user made to the copy is never overwritten by another copy.
file(CHMOD "${second}/Plate.KORPart" PERMISSIONS OWNER_READ OWNER_WRITE)
file(WRITE "${second}/Plate.KORPart" "my own changes")
run(out ${SCRIPT} ${object_id} ${class_id} copy)
expect_seen("${out}" "Copy refused:")
file(READ "${second}/Plate.KORPart" kept)
if(NOT kept STREQUAL "my own changes")
  message(FATAL_ERROR "the copy replaced the user's changed file")
endif()
