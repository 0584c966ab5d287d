# Runs PROGRAM with INPUT on standard input and compares its standard output
# byte for byte with EXPECTED; when EXPECTED_ERR exists, standard error too.
# The exit status must be 0.
execute_process(
  COMMAND ${PROGRAM}
  INPUT_FILE ${INPUT}
  OUTPUT_VARIABLE actual_out
  ERROR_VARIABLE actual_err
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "exit status ${status}\nstderr:\n${actual_err}")
endif()
file(READ ${EXPECTED} expected_out)
if(NOT actual_out STREQUAL expected_out)
  message(FATAL_ERROR "standard output differs from ${EXPECTED}\n--- expected\n${expected_out}--- actual\n${actual_out}--- stderr\n${actual_err}")
endif()
if(EXPECTED_ERR AND EXISTS ${EXPECTED_ERR})
  file(READ ${EXPECTED_ERR} expected_err)
  if(NOT actual_err STREQUAL expected_err)
    message(FATAL_ERROR "standard error differs from ${EXPECTED_ERR}\n--- expected\n${expected_err}--- actual\n${actual_err}")
  endif()
endif()
