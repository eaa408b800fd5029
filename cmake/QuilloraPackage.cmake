# SPDX-License-Identifier: Apache-2.0
# The installed CMake package and pkg-config file, so that a program can take
# Quillora as a dependency:
#
#   find_package(Quillora 0.3 REQUIRED)
#   target_link_libraries(app PRIVATE Quillora::text)
#
#   c++ -std=c++20 app.cc $(pkg-config --cflags --libs quillora)
include(CMakePackageConfigHelpers)

get_property(quillora_pkg_dependencies GLOBAL PROPERTY QUILLORA_PKG_DEPENDENCIES)
set(QUILLORA_PKG_DEPENDENCIES "${quillora_pkg_dependencies}")

set(cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Quillora)
install(EXPORT QuilloraTargets NAMESPACE Quillora:: DESTINATION ${cmake_dir} COMPONENT development)
configure_package_config_file(cmake/QuilloraConfig.cmake.in
  ${PROJECT_BINARY_DIR}/QuilloraConfig.cmake INSTALL_DESTINATION ${cmake_dir})
# 0.x: a minor version may break its interface, so only the same minor matches.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/QuilloraConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/QuilloraConfig.cmake ${PROJECT_BINARY_DIR}/QuilloraConfigVersion.cmake
  DESTINATION ${cmake_dir} COMPONENT development)

# pkg-config: static libraries, so every library is listed, highest layer
# first as the linker wants them, and every dependency is required.
get_property(quillora_libraries GLOBAL PROPERTY QUILLORA_LIBRARIES)
set(QUILLORA_PC_LIBS "")
foreach(target IN LISTS quillora_libraries)
  get_target_property(type ${target} TYPE)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    set(QUILLORA_PC_LIBS "-l${target} ${QUILLORA_PC_LIBS}")
  endif()
endforeach()
set(QUILLORA_PC_REQUIRES "icu-i18n icu-uc x11")
foreach(dependency IN LISTS quillora_pkg_dependencies)
  string(FIND "${dependency}" "|" bar)
  math(EXPR bar "${bar} + 1")
  string(SUBSTRING "${dependency}" ${bar} -1 module)
  string(REPLACE ">=" " >= " module "${module}")
  string(APPEND QUILLORA_PC_REQUIRES ", ${module}")
endforeach()
# Relocatable: the prefix is found from the file's own place, whatever the
# depth of the library folder (lib, or lib/x86_64-linux-gnu below /usr).
file(RELATIVE_PATH QUILLORA_PC_TO_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" QUILLORA_PC_TO_PREFIX "${QUILLORA_PC_TO_PREFIX}")
configure_file(cmake/quillora.pc.in ${PROJECT_BINARY_DIR}/quillora.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/quillora.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)
