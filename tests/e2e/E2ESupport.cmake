# What the end-to-end scripts share: a fresh PDM installation, what vantorel-admin shows of it, and checks of a
# run's output and of a file's write permission.

# A fresh PDM installation made by vantorel-admin, for the end-to-end runs that connect.
function(make_pdm_installation admin folder password)
  execute_process(COMMAND ${admin} init "${folder}" --password ${password} --quick-hash
                  RESULT_VARIABLE made OUTPUT_VARIABLE made_out ERROR_VARIABLE made_err)
  if(NOT made EQUAL 0)
    message(FATAL_ERROR "vantorel-admin init: exit status ${made}\n${made_out}${made_err}")
  endif()
endfunction()

# One `korva run SCRIPT ARGS...` on the installation (KORVA is the runner) with the PDM database's password,
# and the further environment variables given after ENV ("NAME=value"); NO_UI runs the host in batch
# (`korva run --no-ui`), as every run of a test script given -DKORVA_RUN_NO_UI=ON does. It fails on an exit status other than
# 0 and, when CHECK gives a pattern, on printed output that matches it (a failure or refusal the run reports).
# `out` gets what the run printed on its standard output.
function(korva_run installation password out)
  cmake_parse_arguments(PARSE_ARGV 3 run "NO_UI" "SCRIPT;CHECK" "ENV;ARGS")
  set(switches)
  if(run_NO_UI OR KORVA_RUN_NO_UI)
    set(switches --no-ui)
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env "VANTOREL_INSTALL=${installation}" "VANTOREL_DB_PASSWORD=${password}"
                          ${run_ENV} ${KORVA} run ${switches} ${run_SCRIPT} ${run_ARGS}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  message("${run_SCRIPT} ${run_ARGS}\n${output}${errors}")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "korva run ${run_SCRIPT} ${run_ARGS}: exit status ${rc}")
  endif()
  if(run_CHECK AND (output MATCHES "${run_CHECK}" OR errors MATCHES "${run_CHECK}"))
    message(FATAL_ERROR "korva run ${run_SCRIPT} ${run_ARGS}: the run reads as a failure: ${CMAKE_MATCH_0}")
  endif()
  set(${out} "${output}" PARENT_SCOPE)
endfunction()

# The test's SCRIPT run with the further arguments, any failure or refusal it reports failing the test.
function(korva_run_script installation password out)
  korva_run("${installation}" "${password}" output SCRIPT ${SCRIPT} CHECK "VANTOREL:|[Ee]rror|[Ff]ailed|refused"
            ARGS ${ARGN})
  set(${out} "${output}" PARENT_SCOPE)
endfunction()

# The first line of what `vantorel-admin show` prints of the installation that matches `pattern`; the test
# fails, naming `what`, when there is none.
function(pdm_show_line installation pattern what out)
  pdm_show("${installation}" shown)
  string(REPLACE "\n" ";" lines "${shown}")
  foreach(line ${lines})
    if(line MATCHES "${pattern}")
      set(${out} "${line}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "no ${what} in the PDM:\n${shown}")
endfunction()

# What `vantorel-admin show` prints of the installation (ADMIN is the tool); further arguments are attribute
# names whose values it prints too.
function(pdm_show installation out)
  set(attributes)
  foreach(name ${ARGN})
    list(APPEND attributes --attribute ${name})
  endforeach()
  execute_process(COMMAND ${ADMIN} show "${installation}" ${attributes} RESULT_VARIABLE rc OUTPUT_VARIABLE shown)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "vantorel-admin show: exit status ${rc}\n${shown}")
  endif()
  set(${out} "${shown}" PARENT_SCOPE)
endfunction()

# Every further argument is found in the output (expect_seen), or none is (expect_unseen).
function(expect_seen output)
  expect_found("${output}" TRUE ${ARGN})
endfunction()

function(expect_unseen output)
  expect_found("${output}" FALSE ${ARGN})
endfunction()

function(expect_found output found)
  foreach(text ${ARGN})
    string(FIND "${output}" "${text}" at)
    if(found AND at EQUAL -1)
      message(FATAL_ERROR "the run's output lacks: ${text}")
    elseif(NOT found AND NOT at EQUAL -1)
      message(FATAL_ERROR "the run's output shows what it must not: ${text}\n${output}")
    endif()
  endforeach()
endfunction()

# Each named file of the folder with its content's hash, "NAME HASH".
function(file_hashes out folder)
  set(hashes)
  foreach(name ${ARGN})
    file(SHA256 "${folder}/${name}" hash)
    list(APPEND hashes "${name} ${hash}")
  endforeach()
  set(${out} "${hashes}" PARENT_SCOPE)
endfunction()

# No window of the run shows a bare catalogue key: a window named by its key (a name without a blank) whose
# title or text is that name found no text for it in the catalogue.
function(expect_catalogue_texts output)
  string(REGEX MATCHALL "notify modal \"[^\" ]+\" style=[^ ]+ title=\"[^\"]*\" text=\"[^\"]*\"" windows "${output}")
  foreach(window ${windows})
    string(REGEX MATCH "^notify modal \"([^\"]+)\" style=[^ ]+ title=\"([^\"]*)\" text=\"([^\"]*)\"" parts "${window}")
    if(CMAKE_MATCH_2 STREQUAL CMAKE_MATCH_1 OR CMAKE_MATCH_3 STREQUAL CMAKE_MATCH_1)
      message(FATAL_ERROR "a window shows its bare key ${CMAKE_MATCH_1}: ${window}")
    endif()
  endforeach()
endfunction()

# How many times `pattern` matches in the output.
function(count_matches output pattern out)
  string(REGEX MATCHALL "${pattern}" found "${output}")
  list(LENGTH found count)
  set(${out} ${count} PARENT_SCOPE)
endfunction()

# The file's owner may write it or not, as `writable` says. The file's mode, not an access test: a test run as
# the superuser may write to any file.
function(expect_writable path writable)
  execute_process(COMMAND stat -c %A "${path}" OUTPUT_VARIABLE mode OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(SUBSTRING "${mode}" 2 1 owner_write)
  if(writable AND NOT owner_write STREQUAL "w")
    message(FATAL_ERROR "${path} is read-only")
  elseif(NOT writable AND owner_write STREQUAL "w")
    message(FATAL_ERROR "${path} is writable")
  endif()
endfunction()

# The PDM's line for revision `revision` of document `name`'s object in the installation (the first, for a
# drawing, whose sheet is an object of the same file).
function(pdm_revision_line installation name revision out)
  pdm_show_line("${installation}" "^  class [0-9]+ .* revision ${revision} .* file [^ ]*/${name}( |$)"
                "revision ${revision} of ${name}" line)
  set(${out} "${line}" PARENT_SCOPE)
endfunction()

# Asserts the state of a revision, whether it is the latest, and its vault file: none for "-", any for "any",
# else a file in the vault whose content is the work file's (in folder `work`) when `vault` is "same".
function(expect_pdm_revision installation work name revision state latest vault)
  pdm_revision_line("${installation}" ${name} ${revision} line)
  if(NOT line MATCHES " state ${state} ")
    message(FATAL_ERROR "${name} ${revision}: expected state ${state}: ${line}")
  endif()
  if(latest AND NOT line MATCHES " latest ")
    message(FATAL_ERROR "${name} ${revision} is not the latest revision: ${line}")
  elseif(NOT latest AND line MATCHES " latest ")
    message(FATAL_ERROR "${name} ${revision} is still the latest revision: ${line}")
  endif()
  if(vault STREQUAL "-")
    if(line MATCHES " vault ")
      message(FATAL_ERROR "${name} ${revision} has a vault file already: ${line}")
    endif()
    return()
  endif()
  if(NOT line MATCHES " vault ([^ ]+)")
    message(FATAL_ERROR "${name} ${revision} has no vault file: ${line}")
  endif()
  set(file "${CMAKE_MATCH_1}")
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "the vault file ${file} of ${name} ${revision} is missing")
  endif()
  if(vault STREQUAL "same")
    file(SHA256 "${file}" in_vault)
    file(SHA256 "${work}/${name}" in_work)
    if(NOT in_vault STREQUAL in_work)
      message(FATAL_ERROR "the vault file of ${name} ${revision} is not the work file")
    endif()
  endif()
endfunction()

# The product Bracket, its parts and its drawing saved by a first user in a folder of their own
# (examples/save.lua) and checked in as he would in the PDM's window; his folder is then gone.
function(first_user_checks_in_product installation)
  set(first "${installation}-first-user")
  file(REMOVE_RECURSE "${first}")
  file(MAKE_DIRECTORY "${first}")
  korva_run("${installation}" secret out SCRIPT ${SOURCE}/examples/save.lua ARGS "${first}")
  execute_process(COMMAND ${ADMIN} document check-in "${installation}" "${first}/Bracket.KORDrawing"
                          "${first}/Bracket.KORProduct" "${first}/Plate.KORPart" "${first}/Pin.KORPart"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "check in: exit status ${rc}\n${out}${err}")
  endif()
  file(REMOVE_RECURSE "${first}")
endfunction()
