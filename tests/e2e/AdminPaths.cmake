# vantorel-admin as a user runs it from a folder of their own, with relative paths: the installation made by
# `init inst`, a part of a product korva built added and checked in by `document add inst docs/Plate.KORPart
# --check-in`. Every path the PDM stores is absolute: from another folder `show` names the vault's file
# where it lies, and korva, run there, copies it back from the vault. A file that is no document of its type
# (garbage, or a product under a part's extension) is refused with its name and leaves the PDM as it was.
set(password secret)
set(run "${WORK}/run")
set(elsewhere "${WORK}/elsewhere")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${run}/docs" "${elsewhere}")
include(${CMAKE_CURRENT_LIST_DIR}/E2ESupport.cmake)

# vantorel-admin with the arguments, run in the user's folder; `expected` is "ok" or "refused".
function(admin out expected)
  execute_process(COMMAND ${ADMIN} ${ARGN} WORKING_DIRECTORY "${run}" RESULT_VARIABLE rc OUTPUT_VARIABLE o ERROR_VARIABLE e)
  message("vantorel-admin ${ARGN}: exit status ${rc}\n${o}${e}")
  if(expected STREQUAL "ok" AND NOT rc EQUAL 0)
    message(FATAL_ERROR "vantorel-admin ${ARGN} failed")
  elseif(expected STREQUAL "refused" AND rc EQUAL 0)
    message(FATAL_ERROR "vantorel-admin ${ARGN} took what it should refuse")
  endif()
  set(${out} "${o}${e}" PARENT_SCOPE)
endfunction()

admin(out ok init inst --password ${password} --quick-hash)
set(installation "${run}/inst")
execute_process(COMMAND ${KORVA} run ${CONNECT} "${run}/docs" ${password} --build-only RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "korva run connect.lua --build-only: exit status ${rc}")
endif()
admin(out ok document add inst docs/Plate.KORPart --check-in)

# Garbage with a part's extension, and a product under one: refused, each named.
file(WRITE "${run}/docs/Garbage.KORPart" "garbage\n")
admin(out refused document add inst docs/Garbage.KORPart)
expect_seen("${out}" "${run}/docs/Garbage.KORPart" "is no KORPart document")
file(READ "${run}/docs/Hinge.KORProduct" product)
file(WRITE "${run}/docs/Fake.KORPart" "${product}")
admin(out refused document add inst docs/Fake.KORPart --check-in)
expect_seen("${out}" "${run}/docs/Fake.KORPart" "is no KORPart document: it holds a KORProduct")

# Read from another folder: one document, its file and vault file absolute, the vault file there.
pdm_show("${installation}" shown)
if(shown MATCHES "Garbage|Fake")
  message(FATAL_ERROR "a refused file is in the PDM:\n${shown}")
endif()
pdm_show_line("${installation}" "^  class ([0-9]+) .* object ([0-9]+) .* state 1 .* file ([^ ]+) vault ([^ ]+)" "checked-in Plate" plate)
string(REGEX MATCH "^  class ([0-9]+) .* object ([0-9]+) .* state 1 .* file ([^ ]+) vault ([^ ]+)" plate "${plate}")
set(class_id ${CMAKE_MATCH_1})
set(object_id ${CMAKE_MATCH_2})
set(file "${CMAKE_MATCH_3}")
set(vault "${CMAKE_MATCH_4}")
foreach(path "${file}" "${vault}")
  if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
    message(FATAL_ERROR "the PDM stores ${path}, which is not an absolute path to a file")
  endif()
endforeach()

# korva run from the other folder copies the part back from the vault into the work folder the user emptied.
file(REMOVE "${installation}/work/Plate.KORPart")
execute_process(COMMAND ${CMAKE_COMMAND} -E env "VANTOREL_INSTALL=${installation}" "VANTOREL_DB_PASSWORD=${password}"
                        ${KORVA} run ${COPY} ${object_id} ${class_id} copy
                WORKING_DIRECTORY "${elsewhere}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "korva run copy_from_vault.lua: exit status ${rc}")
endif()
expect_seen("${out}" "Copied to ")
file(REMOVE_RECURSE "${WORK}")
