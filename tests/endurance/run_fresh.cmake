# Runs EXE with ARGS (a list) on the fresh data folder DATA; fails when it exits non-zero.
file(REMOVE_RECURSE ${DATA})
execute_process(COMMAND ${EXE} ${ARGS} --data ${DATA} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${EXE} ${ARGS} failed (exit ${rc})")
endif()
