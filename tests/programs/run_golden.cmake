# Runs PROGRAM on CASE.in and compares its standard output byte for byte with
# CASE.out. Optional files of the case: CASE.args, the command-line arguments
# (one per line); CASE.err, the exact standard error; CASE.status, the exit
# status (0 when absent).
set(arguments "")
if(EXISTS ${CASE}.args)
  file(STRINGS ${CASE}.args arguments)
endif()
execute_process(
  COMMAND ${PROGRAM} ${arguments}
  INPUT_FILE ${CASE}.in
  OUTPUT_VARIABLE actual_out
  ERROR_VARIABLE actual_err
  RESULT_VARIABLE status)
set(expected_status 0)
if(EXISTS ${CASE}.status)
  file(STRINGS ${CASE}.status expected_status LIMIT_COUNT 1)
endif()
if(NOT status STREQUAL expected_status)
  message(FATAL_ERROR "exit status ${status}, expected ${expected_status}\nstderr:\n${actual_err}")
endif()
file(READ ${CASE}.out expected_out)
if(NOT actual_out STREQUAL expected_out)
  message(FATAL_ERROR "standard output differs from ${CASE}.out\n--- expected\n${expected_out}--- actual\n${actual_out}--- stderr\n${actual_err}")
endif()
if(EXISTS ${CASE}.err)
  file(READ ${CASE}.err expected_err)
  if(NOT actual_err STREQUAL expected_err)
    message(FATAL_ERROR "standard error differs from ${CASE}.err\n--- expected\n${expected_err}--- actual\n${actual_err}")
  endif()
endif()
