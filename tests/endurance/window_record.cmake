# A windowed session recorded and replayed: tailwag opens its window on SDL's offscreen
# driver (no display needed), plays the House on real time for a few seconds with
# --record until SIGINT closes it, and the recording, replayed headless, must end in the
# digest the windowed run printed. Skipped ("no window here") where no window opens.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(ENV{SDL_VIDEODRIVER} offscreen)
set(ENV{DISPLAY} :0)
execute_process(COMMAND timeout -s INT 4 ${EXE} --scene Game --data ${WORK}/window --record ${WORK}/window.play --stats
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(err MATCHES "running the headless demo instead")
  message(STATUS "no window here")
  return()
endif()
string(REGEX MATCH "digest ([0-9a-f]+)" _ "${out}")
set(window ${CMAKE_MATCH_1})
if(NOT window)
  message(FATAL_ERROR "the windowed run printed no digest (exit ${rc}):\n${out}\n${err}")
endif()
unset(ENV{SDL_VIDEODRIVER})
execute_process(COMMAND ${EXE} --script ${WORK}/window.play --data ${WORK}/replay --stats
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(REGEX MATCH "digest ([0-9a-f]+)" _ "${out}")
if(NOT rc EQUAL 0 OR NOT CMAKE_MATCH_1 STREQUAL window)
  message(FATAL_ERROR "the recording replayed to '${CMAKE_MATCH_1}' (exit ${rc}), the window printed ${window}:\n${err}")
endif()
message(STATUS "window and replay: digest ${window}")
