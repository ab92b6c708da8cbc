# A fresh PDM installation made by vantorel-admin, for the end-to-end runs that connect.
function(make_pdm_installation admin folder password)
  execute_process(COMMAND ${admin} init "${folder}" --password ${password} --quick-hash
                  RESULT_VARIABLE made OUTPUT_VARIABLE made_out ERROR_VARIABLE made_err)
  if(NOT made EQUAL 0)
    message(FATAL_ERROR "vantorel-admin init: exit status ${made}\n${made_out}${made_err}")
  endif()
endfunction()
