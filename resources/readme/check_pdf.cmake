# SPDX-License-Identifier: Apache-2.0
# Typesets ReadMe.md again and compares the result with the committed PDF.
execute_process(COMMAND ${PYTHON} ${SCRIPT} ${SOURCE} ${OUTPUT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "make_pdf.py failed (${rc})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT} ${COMMITTED} RESULT_VARIABLE same)
if(NOT same EQUAL 0)
  message(FATAL_ERROR "\"${COMMITTED}\" is older than readme/ReadMe.md: run the quillora_readme_pdf target")
endif()
