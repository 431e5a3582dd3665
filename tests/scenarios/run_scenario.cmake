# Runs one play script on a fresh data folder; fails when tailwag exits non-zero.
# ASSETS (optional) is an extra asset folder searched first.
file(REMOVE_RECURSE ${DATA})
file(MAKE_DIRECTORY ${DATA})
set(extra "")
if(ASSETS)
  set(extra --assets ${ASSETS})
endif()
execute_process(COMMAND ${EXE} --headless --script ${SCRIPT} --data ${DATA} ${extra} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "play script ${SCRIPT} failed (exit ${rc})")
endif()
