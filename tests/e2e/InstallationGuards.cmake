# A shared installation as `vantorel-admin init` makes it, the administrator's password typed on standard input:
# what init made carries the modes of a shared server, and korva connects with no database secret in its
# environment. A user then tries to change the installation's settings through the PDM's configuration
# objects and the module's commands: every installation-wide write is refused and the file stays as it was,
# while his own settings are his and his save goes through; refused the right to save, his save's panel tells
# the PDM's reason. The administrator's write goes through. Run by
# the superuser, another account of the installation's group is refused vantorel-admin's changes.
set(password chosen-Pw)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
include(${CMAKE_CURRENT_LIST_DIR}/E2ESupport.cmake)
set(installation "${WORK}/installation")
file(WRITE "${WORK}/typed" "${password}\n")
execute_process(COMMAND ${ADMIN} init "${installation}" --quick-hash INPUT_FILE "${WORK}/typed"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(REMOVE "${WORK}/typed")
message("vantorel-admin init: ${out}${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "vantorel-admin init with the password on standard input: exit status ${rc}")
endif()

# The modes of what init made, as `stat` shows them in octal.
foreach(entry ".=750" "VNTRELDB.CAT=640" "VNTREL32.INI=640" "scripts=750" "work=2770" "temp=2770" "databases=2770"
              "databases/VANTOREL.db=660" "databases/VANTOREL.vault=2770")
  string(REPLACE "=" ";" parts "${entry}")
  list(GET parts 0 relative)
  list(GET parts 1 expected)
  execute_process(COMMAND stat -c %a "${installation}/${relative}" OUTPUT_VARIABLE mode OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT mode STREQUAL expected)
    message(FATAL_ERROR "init left ${installation}/${relative} with mode ${mode}, not ${expected}")
  endif()
endforeach()

execute_process(COMMAND ${ADMIN} user add "${installation}" designer --password pw2 --quick-hash RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "vantorel-admin user add: exit status ${rc}")
endif()
file(SHA256 "${installation}/VNTREL32.INI" settings_before)

# korva with no database secret (an empty one): the user's own login is all it needs.
function(guard_run login typed out)
  korva_run("${installation}" "" output SCRIPT ${SCRIPT} ARGS "${installation}/work" ${typed} ${login})
  set(${out} "${output}" PARENT_SCOPE)
endfunction()

guard_run(designer pw2 out)
foreach(road "session $Local WorkDirectory" "session $Admin Refresh_Screen" "own $Local TempDirectory")
  expect_seen("${out}" "${road}: refused: ")
endforeach()
# A "$User" value he writes, even one naming another user, is his own: it stays out of the installation's file.
expect_seen("${out}" "session $User Bulk_Loading_Part: written"
            "own Bulk_Loading_Part: own" "own $User WorkDirectory of admin: written" "It ended: succeeded.")
expect_unseen("${out}" "Save Interrupted")
file(SHA256 "${installation}/VNTREL32.INI" settings_after)
if(NOT settings_after STREQUAL settings_before)
  file(READ "${installation}/VNTREL32.INI" settings)
  message(FATAL_ERROR "a user's session changed the installation's settings:\n${settings}")
endif()
pdm_show_line("${installation}" "GuardA\\.KORPart" "part the user saved" saved)

# A save the PDM refuses tells its reason in the module's own panel, not only its one fixed text (the panel is
# the user interface's: without it no panel is shown).
execute_process(COMMAND ${ADMIN} user deny "${installation}" designer SAVE RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "vantorel-admin user deny: exit status ${rc}")
endif()
file(MAKE_DIRECTORY "${WORK}/denied")
korva_run("${installation}" "" out SCRIPT ${MANY_USERS} ARGS save "${WORK}/denied" designer pw2 Denied)
expect_seen("${out}" "\"Vantorel Save Interrupted\" style=0x12000200 title=\"Vantorel Save Interrupted\" text=\"Error during save operation: the user designer has no right to SAVE\"")

guard_run(admin ${password} out)
expect_seen("${out}" "session $Admin Refresh_Screen: written" "own $Local TempDirectory: written")
file(READ "${installation}/VNTREL32.INI" settings)
expect_seen("${settings}" "${installation}/work/elsewhere")

# Another account of the installation's group may read and write the database, but vantorel-admin's changes
# are the owner's.
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
find_program(SETPRIV setpriv)
if(uid STREQUAL "0" AND SETPRIV)
  execute_process(COMMAND stat -c %g "${installation}" OUTPUT_VARIABLE group OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND ${SETPRIV} --reuid=65534 --regid=${group} --clear-groups
                          ${ADMIN} user add "${installation}" intruder --admin --password x --quick-hash
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  message("vantorel-admin user add as another account of the group: exit status ${rc}\n${out}${err}")
  if(rc EQUAL 0)
    message(FATAL_ERROR "another account of the group added an administrator")
  endif()
  expect_seen("${err}" "only the account that owns the installation")
  pdm_show("${installation}" shown)
endif()
file(REMOVE_RECURSE "${WORK}")
