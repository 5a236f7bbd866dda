# Builds one file as the build builds a file of the target it is given: the includes checked
# (cmake/CheckLayers.cmake), the file compiled with the target's include folders and definitions
# (without the sanitizers: a file the build refuses never runs), and its object checked for a use
# of what the room defines (cmake/room_door.sh) unless it is the journal's. Prints "built" when
# the build would take it; otherwise fails with the build's own words.
# -DSRC -DAS=folder the file counts as -DWHAT=target -DFLAGS=file of compile flags -DOBJ
# -DROOT -DROOM=the room's file list -DRANKS -DSYMBOLS=room.symbols -DCXX
cmake_minimum_required(VERSION 3.25)
# The build's own words as they came (an error message would be wrapped), then the failure.
function(Refused words)
  message("${words}")
  message(FATAL_ERROR "refused")
endfunction()
file(WRITE ${OBJ}.list "${SRC}\n")
execute_process(COMMAND ${CMAKE_COMMAND} -DWHAT=${WHAT} -DLIST=${OBJ}.list -DROOT=${ROOT} -DROOM=${ROOM} -DAS=${AS}
                        "-DRANKS=${RANKS}" -DWIDGETS=ON -P ${ROOT}/cmake/CheckLayers.cmake
                RESULT_VARIABLE failed ERROR_VARIABLE said)
if(failed)
  Refused("${said}")
endif()
file(STRINGS ${FLAGS} flags)
execute_process(COMMAND ${CXX} ${flags} -c ${SRC} -o ${OBJ} RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE said)
if(failed)
  Refused("${out}${said}")
endif()
if(NOT WHAT STREQUAL "zevpos_journal")
  execute_process(COMMAND sh ${ROOT}/cmake/room_door.sh check ${SYMBOLS} ${WHAT} ${OBJ}
                  RESULT_VARIABLE failed ERROR_VARIABLE said)
  if(failed)
    Refused("${said}")
  endif()
endif()
message("built")
