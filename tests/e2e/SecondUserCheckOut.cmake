# Two users of one fresh PDM installation, each with a work folder of their own: the first saves and checks
# in a product with its parts and drawing from the installation's work folder (examples/lifecycle.lua); the
# second, given a work folder by `vantorel-admin user add --work-folder`, opens the product from the PDM
# (examples/open.lua), changes it, is refused at the save while it is checked in, checks it out and saves. The
# check out copies into the second user's folder, where his session holds the product, keeps his change in
# session without a question and makes the document writable; his save stores it from his folder. Not one of
# the first user's files changes, nor becomes writable.
file(REMOVE_RECURSE "${WORK}")
include(${CMAKE_CURRENT_LIST_DIR}/E2ESupport.cmake)
make_pdm_installation(${ADMIN} "${WORK}/installation" secret)
set(installation "${WORK}/installation")
set(first "${installation}/work")
set(second "${WORK}/second-user")
add_pdm_user("${installation}" designer designerpw "${second}")

korva_run("${installation}" secret out SCRIPT ${LIFECYCLE} CHECK "${FAILURE_LOOK}" ARGS - secret admin save checkin)

# What the first user's folder holds: each file's content and whether it may be written.
function(first_user_files out)
  file(GLOB names RELATIVE "${first}" "${first}/*")
  list(SORT names)
  set(listing "")
  foreach(name ${names})
    file(SHA256 "${first}/${name}" sum)
    execute_process(COMMAND stat -c %A "${first}/${name}" OUTPUT_VARIABLE mode OUTPUT_STRIP_TRAILING_WHITESPACE)
    string(APPEND listing "${name} ${mode} ${sum}\n")
  endforeach()
  set(${out} "${listing}" PARENT_SCOPE)
endfunction()
first_user_files(before)

# The save while the product is checked in is refused; no run's outcome is read as a failure here for that.
korva_run("${installation}" secret out SCRIPT ${OPEN} ARGS Bracket.KORProduct designerpw designer "${second}"
          change save checkout save)
expect_seen("${out}" "File > Open: status 0, 1 opened, 0 failed" "opened ${second}/Bracket.KORProduct"
            "Step checkout: the user runs KORVtiLifeCycleCheckOut on Bracket.KORProduct")
string(REGEX MATCH "After checkout:\n(In session [^\n]*\n)*Description[^\n]*" after_checkout "${out}")
expect_seen("${after_checkout}" "In session ${second}/Bracket.KORProduct\n"
            "Description of Bracket.KORProduct: \"changed after the new release\"")
if(after_checkout MATCHES "Bracket\\.KORProduct \\(read-only\\)")
  message(FATAL_ERROR "the checked-out product is read-only in session:\n${after_checkout}")
endif()
if(out MATCHES "Step checkout:[^\n]*\n(  #[^\n]*\n)*  #[0-9]+ notify (modal|answer) \"(ReloadModifiedDoc|UndoCOUnloadDirty)\"")
  message(FATAL_ERROR "the check out asked or told about the change in session:\n${out}")
endif()

pdm_show_line("${installation}" "^  class [0-9]+ .* latest .* file [^ ]*/Bracket\\.KORProduct( |$)" "the product" product)
if(NOT product MATCHES " state 2 " OR NOT product MATCHES " file ${second}/Bracket\\.KORProduct")
  message(FATAL_ERROR "the product is not checked out into the second user's folder: ${product}")
endif()
file(READ "${second}/Bracket.KORProduct" saved)
string(FIND "${saved}" "changed after the new release" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the second user's save did not store his change in his folder")
endif()
expect_writable("${second}/Bracket.KORProduct" TRUE)

first_user_files(after)
if(NOT after STREQUAL before)
  message(FATAL_ERROR "the second user's work changed the first user's files:\nbefore\n${before}after\n${after}")
endif()
file(REMOVE_RECURSE "${WORK}")
