# Writes the ctest entries of one test program. A process of a sanitized test program costs a
# second of start-up and its leak check before its first case, more than most cases take, and the
# SQLite schema templates serve every later case of the process: so the cases run together, the
# cases of a large suite (and engine) in entries of their own, small suites of one engine packed
# together up to MAX_CASES an entry. Run after each build of the program (cmake -P), like
# gtest_discover_tests.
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
set(engines)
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
    # The suites of each engine (SQLite or PostgreSQL, the last part of a database case's name),
    # in the program's order: the small ones of one engine are packed together below.
    set(engine "-")
    if(key MATCHES "/(SQLite|PostgreSQL)$")
      set(engine "${CMAKE_MATCH_1}")
    endif()
    string(MAKE_C_IDENTIFIER "${engine}" eid)
    if(NOT DEFINED suites_${eid})
      list(APPEND engines "${eid}")
      set(suites_${eid})
    endif()
    list(APPEND suites_${eid} "${key}")
    set(cases_${id})
  endif()
  list(APPEND cases_${id} "${full}")
endforeach()

# One entry: its name, its cases (a list), the script it is appended to.
function(add_entry name cases)
  list(LENGTH cases n)
  string(JOIN ":" filter ${cases})
  # Its suites as its labels: a packed suite is found by ctest -L Suite where -R misses it.
  set(suites)
  foreach(full IN LISTS cases)
    string(REGEX REPLACE "\\..*$" "" suite "${full}")
    list(APPEND suites "${suite}")
  endforeach()
  list(REMOVE_DUPLICATES suites)
  # A packed entry runs more cases: its bound grows with them.
  math(EXPR timeout "300 * ((${n} + 7) / 8)")
  string(APPEND script "add_test([==[${name}]==] [==[${EXE}]==] [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKDIR}]==] TIMEOUT ${timeout}"
    " LABELS [==[${suites}]==]"
    " ENVIRONMENT QT_QPA_PLATFORM=offscreen"
    # A run whose every case skipped (PostgreSQL without a cluster) is a skipped entry; a filter
    # that matched nothing fails.
    " SKIP_REGULAR_EXPRESSION [==[Every case of this run skipped]==]"
    " FAIL_REGULAR_EXPRESSION [==[0 tests from 0 test suites ran]==])\n")
  set(script "${script}" PARENT_SCOPE)
endfunction()

# The name of a pack: its first suite's, with how many more it holds before the engine.
function(pack_name first more out)
  if(more EQUAL 0)
    set(${out} "${first}" PARENT_SCOPE)
  elseif(first MATCHES "^(.*)/(SQLite|PostgreSQL)$")
    set(${out} "${CMAKE_MATCH_1}+${more}/${CMAKE_MATCH_2}" PARENT_SCOPE)
  else()
    set(${out} "${first}+${more}" PARENT_SCOPE)
  endif()
endfunction()

set(script "")
foreach(eid IN LISTS engines)
  set(pack)
  set(pack_first)
  set(pack_suites 0)
  foreach(key IN LISTS suites_${eid})
    string(MAKE_C_IDENTIFIER "${key}" id)
    list(LENGTH cases_${id} n)
    if(n GREATER MAX_CASES)
      math(EXPR parts "(${n} + ${MAX_CASES} - 1) / ${MAX_CASES}")
      foreach(k RANGE 1 ${parts})
        # Every parts-th case from the k-th: a suite's slow cases, often written side by side, spread.
        set(cases)
        math(EXPR i "${k} - 1")
        while(i LESS n)
          list(GET cases_${id} ${i} full)
          list(APPEND cases "${full}")
          math(EXPR i "${i} + ${parts}")
        endwhile()
        add_entry("${key}/${k}of${parts}" "${cases}")
      endforeach()
      continue()
    endif()
    list(LENGTH pack held)
    math(EXPR together "${held} + ${n}")
    if(together GREATER MAX_CASES)
      math(EXPR more "${pack_suites} - 1")
      pack_name("${pack_first}" ${more} name)
      add_entry("${name}" "${pack}")
      set(pack)
      set(pack_suites 0)
    endif()
    if(pack_suites EQUAL 0)
      set(pack_first "${key}")
    endif()
    list(APPEND pack ${cases_${id}})
    math(EXPR pack_suites "${pack_suites} + 1")
  endforeach()
  if(pack)
    math(EXPR more "${pack_suites} - 1")
    pack_name("${pack_first}" ${more} name)
    add_entry("${name}" "${pack}")
  endif()
endforeach()
file(WRITE "${OUT}" "${script}")
