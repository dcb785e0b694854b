# Runs one part of a Qt Test executable: every PARTS-th of its test functions,
# starting at PART (1-based). A long test registered as several parts runs them
# side by side under CTest instead of holding up the suite alone.
#   cmake -DTEST=<executable> -DPART=<i> -DPARTS=<n> -P shard.cmake
execute_process(COMMAND ${TEST} -functions
  OUTPUT_VARIABLE listing
  RESULT_VARIABLE listed)
if(NOT listed EQUAL 0)
  message(FATAL_ERROR "${TEST} -functions failed: ${listed}")
endif()

string(REPLACE "\n" ";" lines "${listing}")
set(functions "")
set(index 0)
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z_][A-Za-z0-9_]*)\\(\\)$")
    math(EXPR slot "${index} % ${PARTS} + 1")
    if(slot EQUAL PART)
      list(APPEND functions ${CMAKE_MATCH_1})
    endif()
    math(EXPR index "${index} + 1")
  endif()
endforeach()
if(index EQUAL 0)
  message(FATAL_ERROR "${TEST} listed no test function")
endif()
if(NOT functions)
  return()
endif()

execute_process(COMMAND ${TEST} ${functions} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TEST} part ${PART} of ${PARTS} failed: ${result}")
endif()
