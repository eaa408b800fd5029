# SPDX-License-Identifier: Apache-2.0
# Fails the docs target when Doxygen warned.
file(READ "${LOG}" warnings)
if(NOT warnings STREQUAL "")
  string(REGEX MATCHALL "\n" lines "\n${warnings}")
  list(LENGTH lines count)
  message(FATAL_ERROR "Doxygen warned (${LOG}):\n${warnings}")
endif()
