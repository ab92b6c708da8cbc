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
expect_seen("${out}" "The user runs KORVtiRefreshIcons" "The user runs KORVtiLoadProperties")
string(REGEX MATCH "Documents after the properties are loaded:.*" loaded "${out}")
expect_seen("${loaded}" "Plate.KORPart (read-only): \"changed after the new release\"")
string(REGEX MATCH "Refresh 3:.*The user runs KORVtiRefreshIcons" round3 "${out}")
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

# Two parts changed at once, one through a new revision, and the other's vault file lost before the refresh:
# the new revision comes into session, the other part fails by name and stays as it was; with and without
# user interface (without, the failure is in the operation report).
set(first_user "${KORVA} run ${OPEN} Bracket.KORProduct secret admin ${installation}/work release:Pin.KORPart newrelease:Pin.KORPart change:Pin.KORPart save:Pin.KORPart checkin:Pin.KORPart checkout:Plate.KORPart change:Plate.KORPart save:Plate.KORPart checkin:Plate.KORPart")
foreach(mode UI NO_UI)
  set(no_ui)
  if(mode STREQUAL "NO_UI")
    set(no_ui NO_UI)
  endif()
  korva_run("${installation}" secret out ${no_ui} SCRIPT ${REFRESH}
            ENV "KORVA_SHOW_JOURNAL=1" "KORVA_FIRST_USER=${first_user}" "KORVA_REMOVE_VAULT_OF=Plate.KORPart"
                "KORVA_PDM_SHOW=${ADMIN} show ${installation}"
            ARGS Bracket.KORProduct designerpw designer "${second}" OK)
  expect_seen("${out}" "The vault file of Plate.KORPart is gone")
  string(REGEX MATCH "Refresh 1:.*Refresh 2:" round1 "${out}")
  string(REGEX MATCH "Documents after refresh 1:.*Refresh 2:" after1 "${round1}")
  # The new revision's change is in session: the part's description is not the one it had before.
  string(REGEX MATCH "Documents before the other user's work:.*The other user's work" before "${out}")
  string(REGEX MATCH "Pin.KORPart \\(read-only\\): \"[^\"]*\"" pin_before "${before}")
  string(REGEX MATCH "Pin.KORPart \\(read-only\\): \"[^\"]*\"" pin_after "${after1}")
  if(NOT pin_after OR pin_after STREQUAL pin_before)
    message(FATAL_ERROR "the part's new revision is not in session (${mode}): before ${pin_before}, after ${pin_after}")
  endif()
  expect_seen("${after1}" "Plate.KORPart (read-only)")
  if(mode STREQUAL "UI")
    expect_seen("${round1}" "|Pin|Part|A|B|" "|Refreshed|Pin|Part|B|B|"
                "|Not refreshed|Plate|Part|A|A|Plate.KORPart could not be brought from the PDM: it stays as it was.")
  elseif(round1 MATCHES "#[0-9]+ (notify|messagebox|dialog|filedialog) [^\n]*")
    message(FATAL_ERROR "a refresh without user interface showed a window: ${CMAKE_MATCH_0}")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
