# SPDX-License-Identifier: Apache-2.0
# Fails the docs target when Doxygen warned. Given DOXYGEN and DOXYFILE (the
# api_reference test), runs Doxygen first.
if(DEFINED DOXYGEN)
  execute_process(COMMAND ${DOXYGEN} ${DOXYFILE} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "Doxygen failed (${status})")
  endif()
endif()
file(READ "${LOG}" warnings)
if(NOT warnings STREQUAL "")
  string(REGEX MATCHALL "\n" lines "\n${warnings}")
  list(LENGTH lines count)
  message(FATAL_ERROR "Doxygen warned (${LOG}):\n${warnings}")
endif()
