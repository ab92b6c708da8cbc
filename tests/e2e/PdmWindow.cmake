# Life-cycle operations started in the PDM's own window from a korva script (examples/pdm_window.lua), on a
# fresh PDM installation: the product saved into the PDM first (examples/lifecycle.lua), then the plate
# checked in, released and given a new release in the PDM's window, one run each; after each the PDM holds
# the plate in its new state and the run's output says the operation went through.
file(REMOVE_RECURSE "${WORK}")
include(${CMAKE_CURRENT_LIST_DIR}/E2ESupport.cmake)
make_pdm_installation(${ADMIN} "${WORK}/installation" secret)
set(installation "${WORK}/installation")
set(work "${installation}/work")

function(run_script script out)
  korva_run("${installation}" secret output SCRIPT ${script} CHECK "${FAILURE_LOOK}" ARGS ${ARGN})
  set(${out} "${output}" PARENT_SCOPE)
endfunction()

# The PDM's line of revision `revision` of the plate.
function(expect_plate revision state)
  pdm_show_line("${installation}" "^  class [0-9]+ .* revision ${revision} .* file [^ ]*/Plate\\.KORPart( |$)"
                "revision ${revision} of Plate.KORPart" line)
  if(NOT line MATCHES " state ${state} ")
    message(FATAL_ERROR "Plate.KORPart ${revision}: expected state ${state}: ${line}")
  endif()
endfunction()

run_script(${LIFECYCLE} out - secret admin save)
expect_plate(A 0)

run_script(${SCRIPT} out "${work}/Plate.KORPart" CHECKIN)
expect_seen("${out}" "CHECKIN in the PDM window on ${work}/Plate.KORPart: status 0")
expect_plate(A 1)
expect_writable("${work}/Plate.KORPart" FALSE)

run_script(${SCRIPT} out "${work}/Plate.KORPart" APPROVE)
expect_seen("${out}" "APPROVE in the PDM window on ${work}/Plate.KORPart: status 0")
expect_plate(A 3)

run_script(${SCRIPT} out "${work}/Plate.KORPart" NEWRELEASE "${WORK}/next")
expect_seen("${out}" "NEWRELEASE in the PDM window on ${work}/Plate.KORPart: status 0")
expect_plate(A 3)
expect_plate(B 2)
if(NOT EXISTS "${WORK}/next/Plate.KORPart")
  message(FATAL_ERROR "the new release left no file in ${WORK}/next")
endif()
file(REMOVE_RECURSE "${WORK}")
