# Many users on one fresh PDM installation at once, each a `korva run` of many_users.lua in a process of its
# own started by kor-users (USERS_TOOL), each logged in as a user of his own (user1 .. user16, added by
# vantorel-admin). After every run the PDM's database and vault pass `vantorel-admin check`: the database
# file's own check, every object whole, one holder per checked-out object, every vault file there and equal to
# what was checked in.
file(REMOVE_RECURSE "${WORK}")
include(${CMAKE_CURRENT_LIST_DIR}/E2ESupport.cmake)
set(installation "${WORK}/installation")
make_pdm_installation(${ADMIN} "${installation}" secret)
set(users 16)
foreach(user RANGE 1 ${users})
  execute_process(COMMAND ${ADMIN} user add "${installation}" user${user} --password pw${user} --quick-hash
                  RESULT_VARIABLE rc OUTPUT_VARIABLE added ERROR_VARIABLE added_err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "vantorel-admin user add user${user}: ${added}${added_err}")
  endif()
endforeach()
set(environment "VANTOREL_INSTALL=${installation}" "VANTOREL_DB_PASSWORD=secret" "LUA_PATH=${EXAMPLES}/?.lua\\;\\;")
# What reads as a failure in a user's run that went well.
set(failure_look "Save Interrupted|Error during save|VANTOREL:|[Ff]ailed|refused")

# Runs `count` users at once, each `many_users.lua STEP ARGS...` ("{user}" standing for the user's number),
# their logs in WORK/<run>; with KILL_AFTER the processes still running after that many milliseconds are
# killed; with ALSO, as many more users (numbered after them) run `many_users.lua ALSO_ARGS...` at the same
# time. `out` gets kor-users' lines (one per user, with its exit status and time).
function(run_users run count out)
  cmake_parse_arguments(PARSE_ARGV 3 users "" "KILL_AFTER;ALSO" "ARGS;ALSO_ARGS")
  set(logs "${WORK}/${run}")
  file(MAKE_DIRECTORY "${logs}")
  set(kill)
  if(DEFINED users_KILL_AFTER)
    set(kill --kill-after ${users_KILL_AFTER})
  endif()
  set(also)
  if(DEFINED users_ALSO)
    set(also --and --users ${users_ALSO} -- ${KORVA} run ${SCRIPT} ${users_ALSO_ARGS})
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${environment}
                          ${USERS_TOOL} --out "${logs}" ${kill} --users ${count} -- ${KORVA} run ${SCRIPT} ${users_ARGS}
                          ${also}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE lines ERROR_VARIABLE errors)
  message("${run}:\n${lines}${errors}")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "kor-users for ${run}: exit status ${rc}")
  endif()
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

# What user `user` of run `run` printed.
function(user_log run user out)
  file(READ "${WORK}/${run}/user${user}.log" log)
  set(${out} "${log}" PARENT_SCOPE)
endfunction()

# Every user of the run ended with exit status 0 and printed nothing that reads as a failure.
function(expect_all_went_well run count lines)
  foreach(user RANGE 1 ${count})
    user_log(${run} ${user} log)
    if(NOT lines MATCHES "user ${user}: exit status 0 ")
      message(FATAL_ERROR "${run}: user ${user} did not end well:\n${lines}\n${log}")
    endif()
    if(log MATCHES "${failure_look}")
      message(FATAL_ERROR "${run}: user ${user}'s run reads as a failure (${CMAKE_MATCH_0}):\n${log}")
    endif()
  endforeach()
endfunction()

function(expect_pdm_whole after)
  execute_process(COMMAND ${ADMIN} check "${installation}" RESULT_VARIABLE rc OUTPUT_VARIABLE checked ERROR_VARIABLE errors)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the PDM is not whole after ${after}:\n${checked}${errors}")
  endif()
endfunction()

# The lines of `vantorel-admin show` of the documents whose file lies in `folder` and whose name matches `name`.
function(pdm_documents folder name out)
  pdm_show("${installation}" shown)
  string(REPLACE "\n" ";" lines "${shown}")
  set(found)
  foreach(line ${lines})
    if(line MATCHES " file ${folder}/${name}( |$)")
      list(APPEND found "${line}")
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# One user's run of a step, not at the same time as others: it must go well.
function(run_alone run step folder name)
  run_users(${run} 1 lines ARGS ${step} "${folder}" admin secret ${name} ${ARGN})
  expect_all_went_well(${run} 1 "${lines}")
endfunction()

# --- 16 users saving 16 new products (each of two parts) at the same moment: every save goes through.
foreach(user RANGE 1 ${users})
  file(MAKE_DIRECTORY "${WORK}/work${user}")
endforeach()
run_users(saves ${users} lines ARGS save "${WORK}/work{user}" user{user} pw{user} Product{user})
expect_all_went_well(saves ${users} "${lines}")
foreach(user RANGE 1 ${users})
  pdm_documents("${WORK}/work${user}" "Product${user}[^ ]*" saved)
  list(LENGTH saved count)
  if(NOT count EQUAL 3)
    message(FATAL_ERROR "user ${user}'s product and its 2 parts should be 3 new objects:\n${saved}")
  endif()
  foreach(line ${saved})
    if(NOT line MATCHES "state 0 \\(new\\)")
      message(FATAL_ERROR "not saved as new: ${line}")
    endif()
  endforeach()
endforeach()
expect_pdm_whole("16 saves at once")

# --- 16 users checking out one checked-in product at the same moment: one holds it, the other 15 are told who.
set(shared "${WORK}/shared")
file(MAKE_DIRECTORY "${shared}")
run_alone(shared-save save "${shared}" Shared)
run_alone(shared-checkin checkin "${shared}" Shared)
run_users(checkouts ${users} lines ARGS checkout "${shared}" user{user} pw{user} Shared)
pdm_documents("${shared}" "Shared\\.KORProduct" product)
if(NOT product MATCHES "checked out by (user[0-9]+)$")
  message(FATAL_ERROR "nobody holds the product:\n${product}")
endif()
set(holder ${CMAKE_MATCH_1})
string(REPLACE "user" "" holder_number ${holder})
foreach(user RANGE 1 ${users})
  user_log(checkouts ${user} log)
  if(NOT lines MATCHES "user ${user}: exit status 0 ")
    message(FATAL_ERROR "checkouts: user ${user} did not end well:\n${lines}\n${log}")
  endif()
  if(user EQUAL holder_number)
    if(log MATCHES "refused")
      message(FATAL_ERROR "the holder ${holder} was told the check out was refused:\n${log}")
    endif()
  elseif(NOT log MATCHES "CHECKOUT refused: [^\n]* checked out by ${holder}")
    message(FATAL_ERROR "user ${user} was not told that ${holder} holds the product:\n${log}")
  endif()
endforeach()
expect_pdm_whole("16 check outs of one product at once")

# --- A team's product of 4 parts: 4 users each check out one part while 4 others read the states; then the 4
# check their parts in while the others read again.
set(team "${WORK}/team")
file(MAKE_DIRECTORY "${team}")
run_alone(team-save save "${team}" Team 4)
run_alone(team-checkin checkin "${team}" Team 4)
foreach(step checkout checkin)
  # Users 1 to 4 each work on their part; users 5 to 8 read the states of the product and its parts meanwhile.
  run_users(team-${step} 4 lines ARGS ${step} "${team}" user{user} pw{user} Team 4 "Team-Part{user}.KORPart"
            ALSO 4 ALSO_ARGS states "${team}" user{user} pw{user} Team 4)
  expect_all_went_well(team-${step} 8 "${lines}")
  expect_pdm_whole("the parts' ${step} beside reads of their states")
endforeach()
pdm_documents("${team}" "Team-Part[0-9]\\.KORPart" parts)
foreach(line ${parts})
  if(NOT line MATCHES "state 1 \\(checked in\\)")
    message(FATAL_ERROR "a part the team checked out and in again is not checked in: ${line}\n${parts}")
  endif()
endforeach()

file(REMOVE_RECURSE "${WORK}")
