# The save-as-type command on a fresh PDM installation, as a user runs it: examples/save_as_type.lua builds a
# part in the PDM's work folder, saves it into the PDM and saves it as a light file (".cgr"), then as a
# ".model". Each time the part gets a new object of the exchange class, the file in the work folder (which
# opens again as its type) and the exchange link to it, the links made before kept. A cancelled PDM save, an
# existing file the user will not have replaced and a file the disk cannot take each leave the PDM and the
# work folder as they were; a replacement the user agrees to is made whole.
file(REMOVE_RECURSE "${WORK}")
include(${CMAKE_CURRENT_LIST_DIR}/E2ESupport.cmake)
make_pdm_installation(${ADMIN} "${WORK}/installation" secret)
set(work "${WORK}/installation/work")

function(save_as out)
  korva_run("${WORK}/installation" secret output SCRIPT ${SCRIPT} ARGS ${ARGN})
  set(${out} "${output}" PARENT_SCOPE)
endfunction()



# The object id of the document whose file is `name`, with its class name in `class_out`.
function(pdm_object name out class_out)
  pdm_show("${WORK}/installation" shown)
  string(REGEX MATCHALL "[^\n]* file [^\n]*" lines "${shown}")
  set(id)
  foreach(line ${lines})
    if(line MATCHES "\\(([^)]*)\\) object ([0-9]+) .* state 0 \\(new\\) file ${work}/${name}$")
      set(class ${CMAKE_MATCH_1})
      set(id ${CMAKE_MATCH_2})
    endif()
  endforeach()
  if(id STREQUAL "")
    message(FATAL_ERROR "no new PDM object for ${name}:\n${shown}")
  endif()
  set(${out} ${id} PARENT_SCOPE)
  set(${class_out} "${class}" PARENT_SCOPE)
endfunction()

# The exchange links of the part's object, one "object N" each.
function(part_exchange_links out)
  pdm_show("${WORK}/installation" shown)
  string(REPLACE "\n" ";" lines "${shown}")
  set(links)
  set(inside 0)
  foreach(line ${lines})
    if(line MATCHES "^  class ")
      set(inside 0)
      if(line MATCHES " file ${work}/Plate\\.KORPart$")
        set(inside 1)
      endif()
    elseif(inside AND line MATCHES "^    link RQX_KOR_EXCHANGE_LNK to class [0-9]+ (object [0-9]+) ")
      list(APPEND links "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  list(SORT links)
  set(${out} "${links}" PARENT_SCOPE)
endfunction()

# The work folder's files (temporary ones included) with their contents' hashes.
function(work_files out)
  file(GLOB names RELATIVE "${work}" "${work}/*" "${work}/.*")
  list(SORT names)
  file_hashes(files "${work}" ${names})
  set(${out} "${files}" PARENT_SCOPE)
endfunction()

function(expect_made name class_name)
  pdm_object(${name} id class)
  if(NOT class STREQUAL class_name)
    message(FATAL_ERROR "${name} is an object of class ${class}, not ${class_name}")
  endif()
  part_exchange_links(links)
  list(FIND links "object ${id}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the part is not linked to ${name} (object ${id}): ${links}")
  endif()
  if(NOT EXISTS "${work}/${name}")
    message(FATAL_ERROR "${name} is not in the work folder")
  endif()
endfunction()

# The part into the PDM, then saved as a light file.
save_as(first cgr)
expect_seen("${first}" "The user runs KORVtiSave." "dialog show \"Save As Type\""
            "content=\"Types: [*cgr,model]; LinktoOriginalDoc=on\"" "progress range \"ProgressTask\" text=\"0..3\""
            "content=\"File: \\\"${work}/Plate.cgr\\\"\"" "progress end \"ProgressTask\" text=\"succeeded\""
            "Reopened Plate.cgr: type cgr, part number Plate")
pdm_object(Plate.KORPart part_id part_class)
expect_made(Plate.cgr Exchange)

# As a ".model" too: the link to the light file stays beside the new one.
save_as(second model)
expect_seen("${second}" "progress end \"ProgressTask\" text=\"succeeded\"" "Reopened Plate.model: type model, part number Plate")
expect_made(Plate.model Exchange)
expect_made(Plate.cgr Exchange)
part_exchange_links(links)
list(LENGTH links count)
if(NOT count EQUAL 2)
  message(FATAL_ERROR "expected the part's 2 exchange links, found: ${links}")
endif()

# A file the PDM knows nothing of, lying where the user will name the new file.
file(WRITE "${work}/Other.cgr" "a file of someone else's\n")
pdm_show("${WORK}/installation" pdm_before)
work_files(files_before)
# 256 bytes with its extension: more than the disk takes in one name, within the 257 characters the PDM
# holds; thirty more characters make a name the PDM itself refuses.
set(long_name)
foreach(i RANGE 24)
  string(APPEND long_name "LongLongLo")
endforeach()
string(APPEND long_name "Lo")
set(longer_name "${long_name}LongLongLoLongLongLoLongLongLo")
# Each refusal or failure: the journal line that shows it, then the run's arguments.
set(refusals "the PDM's save cancelled|VantorelSave\" -> Cancel|cgr|cancel"
             "the existing file kept|SaveAsTypeReplaceFile\" style=0x8800200 title=\"Save As Type\" -> No|cgr|Other.cgr|no"
             "a name the disk refuses|notify modal \"SaveAsTypeOnDiscFailed\"|cgr|${long_name}.cgr"
             "a name longer than the PDM holds|notify modal \"SaveAsTypeInVTFailed\"|cgr|${longer_name}.cgr")
foreach(refusal ${refusals})
  string(REPLACE "|" ";" parts "${refusal}")
  list(GET parts 0 what)
  list(GET parts 1 seen)
  list(SUBLIST parts 2 -1 arguments)
  save_as(output ${arguments})
  expect_seen("${output}" "${seen}")
  string(FIND "${output}" "progress end \"ProgressTask\" text=\"succeeded\"" succeeded)
  if(NOT succeeded EQUAL -1)
    message(FATAL_ERROR "${what}: the save as type reported success")
  endif()
  pdm_show("${WORK}/installation" pdm_after)
  if(NOT pdm_after STREQUAL pdm_before)
    message(FATAL_ERROR "${what}: the PDM changed:\nbefore ${pdm_before}\nafter ${pdm_after}")
  endif()
  work_files(files_after)
  if(NOT files_after STREQUAL files_before)
    message(FATAL_ERROR "${what}: the work folder changed:\nbefore ${files_before}\nafter ${files_after}")
  endif()
endforeach()

# The user agrees to replace the file: it becomes the new document, linked to the part.
save_as(replaced cgr Other.cgr yes)
expect_seen("${replaced}" "SaveAsTypeReplaceFile\" style=0x8800200 title=\"Save As Type\" -> Yes"
            "progress end \"ProgressTask\" text=\"succeeded\"")
expect_made(Other.cgr Exchange)
file(READ "${work}/Other.cgr" content)
if(NOT content MATCHES "<KORDocument .*type=\"cgr\"")
  message(FATAL_ERROR "Other.cgr was not replaced by the part's light file:\n${content}")
endif()
part_exchange_links(links)
list(LENGTH links count)
if(NOT count EQUAL 3)
  message(FATAL_ERROR "expected the part's 3 exchange links, found: ${links}")
endif()
file(REMOVE_RECURSE "${WORK}")
