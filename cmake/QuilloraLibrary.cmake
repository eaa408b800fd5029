# SPDX-License-Identifier: Apache-2.0
# How a folder of the source tree becomes a library of the Quillora package.
#
#   quillora_library(strings DEPENDS quillora::separation)
#
# makes quillora_strings from the folder's *.cc (an interface library while the
# folder holds only headers), aliased quillora::strings and exported as
# Quillora::strings, and installs the folder's headers under
# include/<the folder's path in the tree> (include/quillora/strings/...).
include_guard(GLOBAL)
include(GNUInstallDirs)

set_property(GLOBAL PROPERTY QUILLORA_LIBRARIES "")
set_property(GLOBAL PROPERTY QUILLORA_PKG_DEPENDENCIES "")

# A dependency found through pkg-config, as the imported target PkgConfig::<name>.
# Recorded so that the installed CMake package and quillora.pc find it too.
function(quillora_pkg_dependency name module)
  if(NOT TARGET PkgConfig::${name})
    pkg_check_modules(${name} REQUIRED IMPORTED_TARGET GLOBAL ${module})
    set_property(GLOBAL APPEND PROPERTY QUILLORA_PKG_DEPENDENCIES "${name}|${module}")
  endif()
endfunction()

function(quillora_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;PRIVATE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cc)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(target quillora_${name})
  if(sources)
    add_library(${target} STATIC ${sources})
    target_link_libraries(${target} PUBLIC ${ARG_DEPENDS} PRIVATE ${ARG_PRIVATE})
    set(scope PUBLIC)
  else()
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE ${ARG_DEPENDS})
    set(scope INTERFACE)
  endif()
  add_library(quillora::${name} ALIAS ${target})
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${name})
  # Every header is included by its path from the tree's root
  # ("quillora/text/trimming.h"), the same in the tree and installed. The
  # detail/ headers of a unit serve its sources only and are not installed.
  target_include_directories(${target} ${scope}
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  install(FILES ${headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${folder} COMPONENT development)
  install(TARGETS ${target} EXPORT QuilloraTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT libraries NAMELINK_COMPONENT development)
  set_property(GLOBAL APPEND PROPERTY QUILLORA_LIBRARIES ${target})
endfunction()

# An umbrella target over the platform's sub-libraries or over everything.
function(quillora_umbrella name)
  add_library(quillora_${name} INTERFACE)
  add_library(quillora::${name} ALIAS quillora_${name})
  set_target_properties(quillora_${name} PROPERTIES EXPORT_NAME ${name})
  target_link_libraries(quillora_${name} INTERFACE ${ARGN})
  install(TARGETS quillora_${name} EXPORT QuilloraTargets)
endfunction()

# Dependencies that the quillora program links from their static archives: it
# starts for every request, and each shared library costs it mapping and
# symbol binding at start. A target whose QUILLORA_STATIC_LINK property is on
# gets the archives, every other target (the tests, the desktop program) and
# the installed package the shared libraries.
#
#   quillora_static_alternative(icu QUILLORA_STATIC_ICU SHARED ICU::i18n ICU::uc ICU::data
#                               ARCHIVES libicui18n.a libicuuc.a libicudata.a)
#   quillora_library(platform_text DEPENDS ${icu})
#
# `var` holds the shared ones alone when `option` is off or an archive is
# missing. The archives come in link order: a library before what it needs.
function(quillora_static_alternative var option)
  cmake_parse_arguments(ARG "" "" "SHARED;ARCHIVES" ${ARGN})
  set(archives "")
  if(${option})
    foreach(name IN LISTS ARG_ARCHIVES)
      string(MAKE_C_IDENTIFIER "${name}" id)
      find_library(QUILLORA_ARCHIVE_${id} NAMES ${name})
      if(NOT QUILLORA_ARCHIVE_${id})
        message(STATUS "${name} not found: ${option} links the shared libraries")
        set(archives "")
        break()
      endif()
      list(APPEND archives ${QUILLORA_ARCHIVE_${id}})
    endforeach()
  endif()
  if(NOT archives)
    set(${var} ${ARG_SHARED} PARENT_SCOPE)
    return()
  endif()
  set(static "$<BOOL:$<TARGET_PROPERTY:QUILLORA_STATIC_LINK>>")
  set(items "")
  foreach(target IN LISTS ARG_SHARED)
    list(APPEND items "$<BUILD_INTERFACE:$<$<NOT:${static}>:${target}>>" "$<INSTALL_INTERFACE:${target}>")
  endforeach()
  foreach(archive IN LISTS archives)
    list(APPEND items "$<BUILD_INTERFACE:$<${static}:${archive}>>")
  endforeach()
  set(${var} ${items} PARENT_SCOPE)
endfunction()
