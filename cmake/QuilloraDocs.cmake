# SPDX-License-Identifier: Apache-2.0
# The API reference, generated from the header comments by Doxygen
# (scripts/setup --docs installs it):
#
#   cmake --build build --target docs      # build/docs/api/html/index.html
#
# The target fails on any warning, an undocumented public declaration
# included, so the reference stays whole.
find_package(Doxygen QUIET)
if(NOT DOXYGEN_FOUND)
  return()
endif()
set(QUILLORA_DOCS_OUTPUT ${PROJECT_BINARY_DIR}/docs/api)
configure_file(${PROJECT_SOURCE_DIR}/docs/api/Doxyfile.in ${QUILLORA_DOCS_OUTPUT}/Doxyfile @ONLY)
add_custom_target(docs
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QUILLORA_DOCS_OUTPUT}
  COMMAND ${DOXYGEN_EXECUTABLE} ${QUILLORA_DOCS_OUTPUT}/Doxyfile
  COMMAND ${CMAKE_COMMAND} -DLOG=${QUILLORA_DOCS_OUTPUT}/warnings.log -P ${PROJECT_SOURCE_DIR}/cmake/QuilloraDocsCheck.cmake
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
  COMMENT "Generating the API reference"
  VERBATIM)
