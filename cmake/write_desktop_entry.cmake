# Writes the application entry that `quillora install-desktop --print-entry`
# prints, for a program installed as PROGRAM.
#   cmake -DQUILLORA=... -DRESOURCES=... -DPROGRAM=... -DOUTPUT=... -P write_desktop_entry.cmake
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env QUILLORA_RESOURCES=${RESOURCES} LC_ALL=C.UTF-8 LANGUAGE=
          ${QUILLORA} install-desktop --print-entry ${PROGRAM}
  OUTPUT_FILE ${OUTPUT}.new
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${OUTPUT}.new)
  message(FATAL_ERROR "quillora install-desktop --print-entry failed: ${status}")
endif()
file(RENAME ${OUTPUT}.new ${OUTPUT})
