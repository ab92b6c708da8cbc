# Two users of one fresh PDM installation, each a `korva run` of examples/two_users.lua per sitting: the
# administrator ("admin") works in the installation's work folder, the designer ("designer", added by
# `vantorel-admin user add --work-folder`) in a folder of his own or in the shared one. CASES picks the story:
#   identity  the designer's own Pin, a namesake of the administrator's part, keeps what he typed at connect
#             and is refused by name at its save; the administrator's check in puts his own Pin in the vault
#   saveas    a checked-in part saved under its own name into another folder is refused by name, and the
#             checked-in revision keeps its folder and description
#   behind    both work on one new product in the shared folder at once: the designer adds a part and saves;
#             the administrator's later save of the product stops and names it instead of dropping that part
#   checkin   a part deleted on disk between two sittings: the connect names it, the product's check in is
#             refused, naming the file, and changes nothing; the product then checks in whole once the part is
#             back
#   holder    the administrator cannot save over the designer's check out: the designer's saved work stays
#   move      a folder moved between two sittings: the PDM follows it, at the save and at the check in
#   gone      the database taken away under a running session: its check in and save are refused by name
#   day       a day's work of both on one product: save, check in, check out, change, save as, rename, move,
#             check in again; nothing either saved is lost
file(REMOVE_RECURSE "${WORK}")
include(${CMAKE_CURRENT_LIST_DIR}/E2ESupport.cmake)
set(installation "${WORK}/installation")
make_pdm_installation(${ADMIN} "${installation}" secret)
set(shared "${installation}/work")
set(own "${WORK}/designer")
file(MAKE_DIRECTORY "${own}")
add_pdm_user("${installation}" designer designerpw "${own}")
# What reads as a failure in a sitting that went well.
set(failure_look "Save Interrupted|Error during save|VANTOREL:|[Ff]ailed|refused")

# One sitting of `login` (admin or designer) in `folder`; with WELL, the sitting must read as going well.
function(sitting login folder out)
  cmake_parse_arguments(PARSE_ARGV 3 sit "WELL" "ENV" "")
  set(password secret)
  if(login STREQUAL "designer")
    set(password designerpw)
  endif()
  set(check)
  if(sit_WELL)
    set(check CHECK "${failure_look}")
  endif()
  korva_run("${installation}" secret output SCRIPT ${SCRIPT} ${check} ENV "${sit_ENV}"
            ARGS "${folder}" ${login} ${password} ${sit_UNPARSED_ARGUMENTS})
  set(${out} "${output}" PARENT_SCOPE)
endfunction()

# The `vantorel-admin show` line of the latest revision of the document whose file is `name` in `folder`.
function(pdm_document folder name out)
  pdm_show_line("${installation}" "^  class [0-9]+ .* latest .* file ${folder}/${name}( |$)" "${folder}/${name}" line)
  set(${out} "${line}" PARENT_SCOPE)
endfunction()

# The file holds `text`, or (with NOT) does not.
function(expect_file_holds path text)
  cmake_parse_arguments(PARSE_ARGV 2 holds "NOT" "" "")
  file(READ "${path}" content)
  string(FIND "${content}" "${text}" at)
  if(holds_NOT AND NOT at EQUAL -1)
    message(FATAL_ERROR "${path} holds \"${text}\"")
  elseif(NOT holds_NOT AND at EQUAL -1)
    message(FATAL_ERROR "${path} lacks \"${text}\"")
  endif()
endfunction()

# The vault file named by a `vantorel-admin show` line.
function(vault_of line out)
  if(NOT line MATCHES " vault ([^ ]+)")
    message(FATAL_ERROR "no vault file: ${line}")
  endif()
  set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

# The product Bracket and its parts Plate and Pin, in `folder`, are in `state` in the PDM.
function(expect_bracket_in_state folder state)
  foreach(name Bracket.KORProduct Plate.KORPart Pin.KORPart)
    pdm_document("${folder}" ${name} line)
    if(NOT line MATCHES " state ${state} ")
      message(FATAL_ERROR "${name} is not in state ${state}: ${line}")
    endif()
  endforeach()
endfunction()

if(CASES STREQUAL "identity")
  sitting(admin "${shared}" out WELL build:Bracket=Plate,Pin open:Bracket.KORProduct connect save:Bracket.KORProduct)
  sitting(designer "${own}" out part:Pin=DesignerPin open:Pin.KORPart "describe:Pin.KORPart=the designer's own pin"
          connect show save:Pin.KORPart show)
  string(REGEX MATCH "Step connect:.*Step save" at_connect "${out}")
  expect_seen("${at_connect}" "Document ${own}/Pin.KORPart: part number \"DesignerPin\", description \"the designer's own pin\", no PDM state")
  expect_seen("${out}" "Save refused: the PDM holds the file name Pin.KORPart already, for the document in ${shared}; ${own}/Pin.KORPart is another document and is not stored")
  sitting(admin "${shared}" out WELL open:Bracket.KORProduct connect checkin:Bracket.KORProduct)
  pdm_document("${shared}" Pin.KORPart pin)
  vault_of("${pin}" vault)
  file(SHA256 "${vault}" in_vault)
  file(SHA256 "${shared}/Pin.KORPart" admins)
  if(NOT in_vault STREQUAL admins)
    message(FATAL_ERROR "the vault's Pin is not the administrator's: ${pin}")
  endif()
  expect_file_holds("${own}/Pin.KORPart" "DesignerPin")
elseif(CASES STREQUAL "saveas")
  sitting(admin "${shared}" out WELL build:Bracket=Plate,Pin open:Bracket.KORProduct connect save:Bracket.KORProduct
          checkin:Bracket.KORProduct)
  pdm_document("${shared}" Pin.KORPart before)
  file(MAKE_DIRECTORY "${WORK}/elsewhere")
  sitting(admin "${shared}" out open:Bracket.KORProduct connect "describe:Pin.KORPart=moved pin"
          copyas:Pin.KORPart=${WORK}/elsewhere/Pin.KORPart save:Pin.KORPart)
  expect_seen("${out}" "Save refused: the PDM holds the file name Pin.KORPart already, for the document in ${shared}; ${WORK}/elsewhere/Pin.KORPart is another document and is not stored")
  pdm_document("${shared}" Pin.KORPart after)
  if(NOT after STREQUAL before)
    message(FATAL_ERROR "the checked-in Pin changed:\nbefore ${before}\nafter  ${after}")
  endif()
  # Its check out still gives back the checked-in revision's file, where it was.
  sitting(admin "${shared}" out WELL open:Bracket.KORProduct connect checkout:Pin.KORPart)
  pdm_document("${shared}" Pin.KORPart out_line)
  if(NOT out_line MATCHES " state 2 ")
    message(FATAL_ERROR "the Pin is not checked out where it lies: ${out_line}")
  endif()
elseif(CASES STREQUAL "behind")
  sitting(admin "${shared}" out WELL build:Bracket=Plate,Pin open:Bracket.KORProduct connect save:Bracket.KORProduct)
  # The administrator has the product open when the designer, in the same folder, adds a Bolt and saves.
  string(JOIN " " designer_sitting ${CMAKE_COMMAND} -E env "VANTOREL_INSTALL=${installation}" "VANTOREL_DB_PASSWORD=secret"
         ${KORVA} run ${SCRIPT} "${shared}" designer designerpw open:Bracket.KORProduct connect
         add:Bracket.KORProduct=Bolt save:Bracket.KORProduct "> ${WORK}/designer.log 2>&1")
  sitting(admin "${shared}" out ENV "KORVA_MEANWHILE_DESIGNER=${designer_sitting}" open:Bracket.KORProduct connect
          meanwhile:DESIGNER "describe:Bracket.KORProduct=the administrator's change" save:Bracket.KORProduct)
  file(READ "${WORK}/designer.log" designer_log)
  message("The designer's sitting:\n${designer_log}")
  if(designer_log MATCHES "${failure_look}")
    message(FATAL_ERROR "the designer's save did not go well")
  endif()
  expect_seen("${out}" "Meanwhile DESIGNER ended: exit 0"
              "Another user or program changed this file on disk since this session read it"
              "${shared}/Bracket.KORProduct")
  expect_file_holds("${shared}/Bracket.KORProduct" "Bolt")
  expect_file_holds("${shared}/Bracket.KORProduct" "the administrator's change" NOT)
  pdm_show("${installation}" shown)
  pdm_document("${shared}" Bolt.KORPart bolt)
  string(REGEX MATCH "object [0-9]+" bolt_id "${bolt}")
  string(REGEX MATCH "[0-9]+" bolt_number "${bolt_id}")
  string(REGEX MATCH "file ${shared}/Bracket\\.KORProduct[^\n]*\n(    link[^\n]*\n)*" product_links "${shown}")
  if(NOT product_links MATCHES "to class [0-9]+ object ${bolt_number}")
    message(FATAL_ERROR "the product's links lost the designer's Bolt:\n${product_links}")
  endif()
  # Opened again, the administrator sees the Bolt and saves his change with it.
  sitting(admin "${shared}" out WELL open:Bracket.KORProduct connect "describe:Bracket.KORProduct=the administrator's change"
          save:Bracket.KORProduct)
  expect_file_holds("${shared}/Bracket.KORProduct" "Bolt")
  expect_file_holds("${shared}/Bracket.KORProduct" "the administrator's change")
elseif(CASES STREQUAL "checkin")
  sitting(admin "${shared}" out WELL build:Bracket=Plate,Pin open:Bracket.KORProduct connect save:Bracket.KORProduct)
  file(RENAME "${shared}/Pin.KORPart" "${WORK}/Pin.KORPart.aside")
  pdm_show("${installation}" before)
  sitting(admin "${shared}" out open:Bracket.KORProduct connect checkin:Bracket.KORProduct)
  expect_seen("${out}" "These documents point to files that are not on disk, and are opened without them"
              "\nBracket.KORProduct: ${shared}/Pin.KORPart\""
              "This document points to a file that is not on disk: its link is kept, but its check in needs the file back: ${shared}/Pin.KORPart (Bracket.KORProduct)"
              "CHECKIN refused: the file ${shared}/Pin.KORPart to check in is missing")
  expect_bracket_in_state("${shared}" 0)
  file(RENAME "${WORK}/Pin.KORPart.aside" "${shared}/Pin.KORPart")
  sitting(admin "${shared}" out WELL open:Bracket.KORProduct connect checkin:Bracket.KORProduct)
  expect_bracket_in_state("${shared}" 1)
elseif(CASES STREQUAL "holder")
  sitting(admin "${shared}" out WELL build:Bracket=Plate,Pin open:Bracket.KORProduct connect save:Bracket.KORProduct
          checkin:Bracket.KORProduct)
  sitting(designer "${own}" out WELL connect pdmopen:Bracket.KORProduct checkout:Plate.KORPart
          "describe:Plate.KORPart=the designer's plate" save:Plate.KORPart)
  pdm_document("${own}" Plate.KORPart held)
  sitting(admin "${shared}" out open:Bracket.KORProduct connect "describe:Plate.KORPart=the administrator's plate"
          save:Plate.KORPart show)
  expect_seen("${out}" "Document ${shared}/Plate.KORPart: part number \"Plate\", description \"the administrator's plate\", checked out, read-only"
              "00000013 A (Plate.KORPart): Checked Out")
  pdm_document("${own}" Plate.KORPart after)
  if(NOT after STREQUAL held)
    message(FATAL_ERROR "the administrator's save changed the designer's check out:\nbefore ${held}\nafter  ${after}")
  endif()
  expect_file_holds("${own}/Plate.KORPart" "the designer's plate")
  expect_file_holds("${shared}/Plate.KORPart" "the administrator's plate" NOT)
  expect_writable("${shared}/Plate.KORPart" FALSE)
elseif(CASES STREQUAL "move")
  # A product saved but not yet checked in, its folder moved between two sittings: the documents are found in
  # the new folder, the save stores the product there, and the check in takes the parts that moved with it,
  # unchanged and not saved again, from there too.
  set(first "${WORK}/project")
  set(moved "${WORK}/project-moved")
  file(MAKE_DIRECTORY "${first}")
  sitting(admin "${first}" out WELL build:Bracket=Plate,Pin open:Bracket.KORProduct connect save:Bracket.KORProduct)
  file(RENAME "${first}" "${moved}")
  sitting(admin "${moved}" out WELL open:Bracket.KORProduct connect show "describe:Bracket.KORProduct=moved along"
          save:Bracket.KORProduct checkin:Bracket.KORProduct)
  expect_seen("${out}" "Document ${moved}/Bracket.KORProduct: part number \"Bracket\", description \"\", new"
              "Document ${moved}/Plate.KORPart: part number \"Plate\", description \"\", new")
  expect_bracket_in_state("${moved}" 1)
  pdm_document("${moved}" Bracket.KORProduct product)
  vault_of("${product}" product_vault)
  expect_file_holds("${product_vault}" "moved along")
elseif(CASES STREQUAL "gone")
  # The installation's database taken away while a session runs: its check in and its save are refused, naming
  # the database, instead of going to a database nobody can open again.
  sitting(admin "${shared}" out WELL build:Bracket=Plate,Pin open:Bracket.KORProduct connect save:Bracket.KORProduct)
  sitting(admin "${shared}" out ENV "KORVA_MEANWHILE_GONE=${CMAKE_COMMAND} -E rename ${installation}/databases ${WORK}/taken-away"
          open:Bracket.KORProduct connect meanwhile:GONE checkin:Bracket.KORProduct
          "describe:Bracket.KORProduct=never stored" save:Bracket.KORProduct)
  expect_seen("${out}" "CHECKIN refused: the PDM database ${installation}/databases/VANTOREL.db is gone: nothing was changed"
              "Save refused: the PDM database ${installation}/databases/VANTOREL.db is gone: nothing was changed")
  if(EXISTS "${installation}/databases")
    message(FATAL_ERROR "the refused operations made a database folder again")
  endif()
  expect_file_holds("${shared}/Bracket.KORProduct" "never stored" NOT)
elseif(CASES STREQUAL "day")
  # The administrator makes the product and checks it in.
  sitting(admin "${shared}" out WELL build:Bracket=Plate,Pin open:Bracket.KORProduct connect save:Bracket.KORProduct
          checkin:Bracket.KORProduct)
  # The designer takes it from the PDM, checks the Plate out, changes and saves it.
  sitting(designer "${own}" out WELL connect pdmopen:Bracket.KORProduct checkout:Plate.KORPart
          "describe:Plate.KORPart=the designer's plate" save:Plate.KORPart)
  # The administrator checks the product out, changes it, adds a Bolt, saves, and saves the Pin as a new PinB.
  # His copy of the Plate, which the designer holds, is left out of his save, as he is told.
  sitting(admin "${shared}" out open:Bracket.KORProduct connect checkout:Bracket.KORProduct
          "describe:Bracket.KORProduct=the administrator's bracket" add:Bracket.KORProduct=Bolt
          answer:CheckBeforeSave=OK save:Bracket.KORProduct answer:SaveAsWarning_PointingLinks=OK
          saveas:Pin.KORPart=PinB.KORPart)
  # The designer moves his folder, goes on with the Plate there and checks it in.
  file(RENAME "${own}" "${own}-moved")
  sitting(designer "${own}-moved" out WELL open:Bracket.KORProduct connect
          "describe:Plate.KORPart=the designer's plate, again" save:Plate.KORPart checkin:Plate.KORPart)
  # The administrator checks the product in again; his own copy of the Plate is the revision before the
  # designer's, left out of the save before the check in.
  sitting(admin "${shared}" out open:Bracket.KORProduct connect answer:CheckBeforeSave=OK checkin:Bracket.KORProduct)
  # Nothing either of them saved is lost.
  pdm_document("${own}-moved" Plate.KORPart plate)
  vault_of("${plate}" plate_vault)
  expect_file_holds("${plate_vault}" "the designer's plate, again")
  pdm_document("${shared}" Bracket.KORProduct product)
  if(NOT product MATCHES " state 1 ")
    message(FATAL_ERROR "the product is not checked in: ${product}")
  endif()
  vault_of("${product}" product_vault)
  expect_file_holds("${product_vault}" "the administrator's bracket")
  expect_file_holds("${product_vault}" "Bolt")
  pdm_document("${shared}" Bolt.KORPart bolt)
  if(NOT bolt MATCHES " state 1 ")
    message(FATAL_ERROR "the Bolt is not checked in with the product: ${bolt}")
  endif()
  pdm_document("${shared}" PinB.KORPart pin_b)
  pdm_document("${shared}" Pin.KORPart pin)
  if(NOT pin MATCHES " state 1 ")
    message(FATAL_ERROR "the Pin changed: ${pin}")
  endif()
  execute_process(COMMAND ${ADMIN} check "${installation}" RESULT_VARIABLE rc OUTPUT_VARIABLE checked ERROR_VARIABLE errors)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the PDM is not whole after the day:\n${checked}${errors}")
  endif()
endif()
file(REMOVE_RECURSE "${WORK}")
