# Runs one scenario in a fresh folder that holds a link to the examples, and checks the driver's status.
file(REMOVE_RECURSE ${FOLDER})
file(MAKE_DIRECTORY ${FOLDER})
file(CREATE_LINK ${EXAMPLES} ${FOLDER}/examples SYMBOLIC)
execute_process(COMMAND ${DRIVER} ${SCRIPT} WORKING_DIRECTORY ${FOLDER} RESULT_VARIABLE status
                ERROR_VARIABLE errors)
message("${errors}")
if(NOT "${status}" STREQUAL "${EXPECTED}")
  message(FATAL_ERROR "kesta-drive ended with status ${status}, not ${EXPECTED}")
endif()
if(EXPECTED EQUAL 1 AND NOT errors MATCHES "cannot be done")
  message(FATAL_ERROR "the scenario failed without saying which step cannot be done")
endif()
