# Runs one play script on a fresh data folder; fails when tailwag exits non-zero.
file(REMOVE_RECURSE ${DATA})
file(MAKE_DIRECTORY ${DATA})
execute_process(COMMAND ${EXE} --headless --script ${SCRIPT} --data ${DATA} --assets ${ASSETS} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "play script ${SCRIPT} failed (exit ${rc})")
endif()
