# Writes the ctest entries of one test program, the cases of each test suite (and engine) run in
# one process: a process of a sanitized test program costs half a second of start-up before its
# first case, more than most cases take, and the SQLite schema templates serve every later case
# of the process. Run after each build of the program (cmake -P), like gtest_discover_tests.
#   EXE        the test program
#   OUT        the ctest script written
#   EXCLUDE    a file listing cases run by entries of their own (one full name a line)
#   MAX_CASES  at most this many cases an entry: a larger suite runs as several entries
#   WORKDIR    the entries' working folder
cmake_minimum_required(VERSION 3.22)

execute_process(COMMAND "${EXE}" --gtest_list_tests
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE rc TIMEOUT 120)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${EXE} --gtest_list_tests failed (${rc}):\n${errors}")
endif()

set(excluded)
if(EXCLUDE AND EXISTS "${EXCLUDE}")
  file(STRINGS "${EXCLUDE}" excluded)
endif()

# Group key -> its cases, in the program's order. A parameterised case's engine (the part after
# its last /) is part of the key, so SQLite and PostgreSQL run as entries of their own.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(groups)
set(suite)
foreach(line IN LISTS lines)
  string(REGEX REPLACE " +#.*" "" line "${line}")
  if(line MATCHES "^([^ ].*)\\.$")
    set(suite "${CMAKE_MATCH_1}")
    continue()
  endif()
  if(NOT line MATCHES "^  ([^ ]+)$" OR NOT suite)
    continue()
  endif()
  set(test "${CMAKE_MATCH_1}")
  set(full "${suite}.${test}")
  if(full IN_LIST excluded OR suite MATCHES "^DISABLED_" OR test MATCHES "^DISABLED_")
    continue()
  endif()
  set(key "${suite}")
  if(test MATCHES "/([^/]+)$")
    set(key "${suite}/${CMAKE_MATCH_1}")
  endif()
  string(MAKE_C_IDENTIFIER "${key}" id)
  if(NOT DEFINED cases_${id})
    list(APPEND groups "${key}")
    set(cases_${id})
  endif()
  list(APPEND cases_${id} "${full}")
endforeach()

set(script "")
foreach(key IN LISTS groups)
  string(MAKE_C_IDENTIFIER "${key}" id)
  list(LENGTH cases_${id} n)
  math(EXPR parts "(${n} + ${MAX_CASES} - 1) / ${MAX_CASES}")
  foreach(k RANGE 1 ${parts})
    # Every parts-th case from the k-th: a suite's slow cases, often written side by side, spread.
    set(filter)
    math(EXPR i "${k} - 1")
    while(i LESS n)
      list(GET cases_${id} ${i} full)
      list(APPEND filter "${full}")
      math(EXPR i "${i} + ${parts}")
    endwhile()
    string(JOIN ":" filter ${filter})
    set(name "${key}")
    if(parts GREATER 1)
      set(name "${key}/${k}of${parts}")
    endif()
    string(APPEND script
      "add_test([==[${name}]==] [==[${EXE}]==] [==[--gtest_filter=${filter}]==])\n"
      "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKDIR}]==] TIMEOUT 300"
      " ENVIRONMENT QT_QPA_PLATFORM=offscreen"
      # A run whose every case skipped (PostgreSQL without a cluster) is a skipped entry; a filter
      # that matched nothing fails.
      " SKIP_REGULAR_EXPRESSION [==[Every case of this run skipped]==]"
      " FAIL_REGULAR_EXPRESSION [==[0 tests from 0 test suites ran]==])\n")
  endforeach()
endforeach()
file(WRITE "${OUT}" "${script}")
