# Two users of one fresh PDM installation: the first saves and checks in a product with its parts; the second
# opens it from the PDM into his own folder, and while his session holds it the first opens it too, checks out
# a part, changes it, saves it and checks it in (tests/e2e/global_refresh.lua runs him as a korva run of its
# own). The second user's global refresh lists that part with its action, brings its file from the vault and
# reloads it read-only with the first user's change, and leaves the other part as it was; a second refresh
# finds nothing to do. A Cancel of the proposal changes nothing.
file(REMOVE_RECURSE "${WORK}")
include(${CMAKE_CURRENT_LIST_DIR}/E2ESupport.cmake)
make_pdm_installation(${ADMIN} "${WORK}/installation" secret)
set(installation "${WORK}/installation")
set(second "${WORK}/second-user")
execute_process(COMMAND ${ADMIN} user add "${installation}" designer --password designerpw --work-folder "${second}"
                        --quick-hash
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "vantorel-admin user add: exit status ${rc}\n${out}${err}")
endif()
korva_run("${installation}" secret out SCRIPT ${LIFECYCLE} CHECK "${FAILURE_LOOK}" ARGS - secret admin save checkin)

set(first_user "${KORVA} run ${OPEN} Bracket.KORProduct secret admin ${installation}/work checkout:Plate.KORPart change:Plate.KORPart save:Plate.KORPart checkin:Plate.KORPart")

# Cancel first: nothing changes.
korva_run("${installation}" secret out SCRIPT ${REFRESH} ENV "KORVA_SHOW_JOURNAL=1" "KORVA_FIRST_USER=${first_user}"
          ARGS Bracket.KORProduct designerpw designer "${second}" Cancel)
string(REGEX MATCH "Refresh 1:.*Refresh 2:" round1 "${out}")
expect_seen("${round1}" "Global Refresh (Proposal Panel)" "Plate" "Refresh")
string(REGEX MATCH "Documents after refresh 1:.*Refresh 2:" after1 "${out}")
expect_unseen("${after1}" "changed after the new release")
string(REGEX MATCH "Documents after refresh 2:.*Refresh 3:" after2 "${out}")
expect_seen("${after2}" "Plate.KORPart (read-only): \"changed after the new release\"" "Pin.KORPart (read-only)")
string(REGEX MATCH "Refresh 3:.*" round3 "${out}")
expect_seen("${round3}" "nothing to refresh")
expect_unseen("${round3}" "Proposal Panel")

# Without user interface the refresh runs at once, with no proposal: the first user's next change, to the other
# part, is in the second user's session after the first refresh.
string(REPLACE "Plate.KORPart" "Pin.KORPart" first_user "${first_user}")
korva_run("${installation}" secret out NO_UI SCRIPT ${REFRESH} ENV "KORVA_SHOW_JOURNAL=1" "KORVA_FIRST_USER=${first_user}"
          ARGS Bracket.KORProduct designerpw designer "${second}" OK)
string(REGEX MATCH "Documents after refresh 1:.*Refresh 2:" after1 "${out}")
expect_seen("${after1}" "Pin.KORPart (read-only): \"changed after the new release\"")
expect_unseen("${out}" "Proposal Panel")
file(REMOVE_RECURSE "${WORK}")
