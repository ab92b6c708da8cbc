# A PDM script run from the CAD session through korva (pdm_scripts.lua), with and without the user interface,
# each run on a fresh PDM installation given the script by vantorel-admin and a settings folder attaching it
# to the first run-script command: refused while not connected; connected, it runs on the plate with the
# PDM's journal showing the call and what the script printed, the script table keeps one row of it after two
# runs, and a command with no script attached says so.
include(${CMAKE_CURRENT_LIST_DIR}/E2ESupport.cmake)

foreach(mode ui no-ui)
  set(installation "${WORK}/${mode}")
  set(settings "${WORK}/${mode}-settings")
  file(REMOVE_RECURSE "${installation}" "${settings}")
  make_pdm_installation(${ADMIN} "${installation}" secret)
  file(WRITE "${WORK}/Stamp.ebs"
    "-- Stamps the documents handed to it.\n"
    "function Stamp(objects)\n"
    "  for _, o in ipairs(objects) do print('stamped ' .. o.file_name .. ' revision ' .. o.revision) end\n"
    "  return #objects\n"
    "end\n")
  execute_process(COMMAND ${ADMIN} script add "${installation}" "${WORK}/Stamp.ebs" RESULT_VARIABLE rc
                  OUTPUT_VARIABLE added ERROR_VARIABLE added_err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "vantorel-admin script add: exit status ${rc}\n${added}${added_err}")
  endif()
  expect_seen("${added}" "script Stamp.ebs added to ")
  file(WRITE "${settings}/VantorelScripts.KORSettings"
    "KORSettings 1\nFileName01\ttext\t-\tStamp.ebs\nFunctionName01\ttext\t-\tStamp\n")
  set(switches)
  if(mode STREQUAL "no-ui")
    set(switches NO_UI)
  endif()
  korva_run("${installation}" secret out ${switches} SCRIPT ${SCRIPT} CHECK "${FAILURE_LOOK}"
            ENV "KOR_SETTINGS_DIR=${settings}")
  expect_seen("${out}"
    "notify modal UserNotConnected: Connect to Vantorel before running a PDM script. []"
    "notify answer UserNotConnected:  []\n  (KORVtiRunScript01 while not connected)"
    "dialog script VantorelScript: Stamp.ebs: Stamp ran on 101/13 Plate.KORPart A; answered 1 [stamped Plate.KORPart revision A\n]\n  (KORVtiRunScript01 on the plate)"
    "answered 1 [stamped Plate.KORPart revision A\n]\n  (KORVtiRunScript01 on the plate again)"
    "notify modal NoScript: No script associated to current command"
    "The PDM's script table holds 1 row(s) of Stamp.ebs.")
  file(REMOVE_RECURSE "${installation}" "${settings}")
endforeach()
file(REMOVE "${WORK}/Stamp.ebs")
