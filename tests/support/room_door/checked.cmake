# Fails unless every target of EXPECTED is among those whose objects the build checks for the
# room's symbols (LIST, one a line), and none of REFUSED is.
cmake_minimum_required(VERSION 3.25)
# A list handed through a test's command keeps its escaped separators.
foreach(var EXPECTED REFUSED)
  string(REPLACE "\\;" ";" ${var} "${${var}}")
endforeach()
file(STRINGS ${LIST} checked)
foreach(t ${EXPECTED})
  if(NOT t IN_LIST checked)
    message(FATAL_ERROR "${t} is not checked for a use of the room")
  endif()
endforeach()
foreach(t ${REFUSED})
  if(t IN_LIST checked)
    message(FATAL_ERROR "${t} is checked as a target outside the room")
  endif()
endforeach()
message("every target checked")
