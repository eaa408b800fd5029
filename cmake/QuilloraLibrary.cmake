# SPDX-License-Identifier: Apache-2.0
# How a folder of the source tree becomes a library of the Quillora package.
#
#   quillora_library(strings DEPENDS quillora::text PRIVATE quillora::separation
#                    UNREACHED PkgConfig::PLIST)
#
# DEPENDS: what its headers use; PRIVATE: what only its sources use;
# UNREACHED: outside libraries of the targets below that no object of this
# one calls into, so that the installed component does not ask for them.
#
# makes quillora_strings from the folder's *.cc (an interface library while the
# folder holds only headers), aliased quillora::strings and exported as
# Quillora::strings, and installs the folder's headers under
# include/<the folder's path in the tree> (include/quillora/strings/...).
include_guard(GLOBAL)
include(GNUInstallDirs)

set_property(GLOBAL PROPERTY QUILLORA_LIBRARIES "")
set_property(GLOBAL PROPERTY QUILLORA_PKG_DEPENDENCIES "")
set_property(GLOBAL PROPERTY QUILLORA_COMPONENTS "")

# A dependency found through pkg-config, as the imported target PkgConfig::<name>.
# Recorded so that the installed CMake package and quillora.pc find it too.
function(quillora_pkg_dependency name module)
  if(NOT TARGET PkgConfig::${name})
    pkg_check_modules(${name} REQUIRED IMPORTED_TARGET GLOBAL ${module})
    set_property(GLOBAL APPEND PROPERTY QUILLORA_PKG_DEPENDENCIES "${name}|${module}")
  endif()
endfunction()

# What a list of link items needs from outside the package, as the names
# QuilloraPackage.cmake knows how to find: ICU, X11 and pkg:NAME for
# PkgConfig::NAME.
function(quillora_external_names out)
  set(names "")
  foreach(item IN LISTS ARGN)
    if(item MATCHES "ICU::")
      list(APPEND names ICU)
    endif()
    if(item MATCHES "X11::")
      list(APPEND names X11)
    endif()
    string(REGEX MATCHALL "PkgConfig::[A-Za-z0-9_]+" modules "${item}")
    foreach(module IN LISTS modules)
      string(REPLACE "PkgConfig::" "pkg:" module "${module}")
      list(APPEND names ${module})
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES names)
  set(${out} ${names} PARENT_SCOPE)
endfunction()

# The quillora targets among link items, as component names (strings for
# quillora::strings or quillora_strings).
function(quillora_component_names out)
  set(names "")
  foreach(item IN LISTS ARGN)
    if(item MATCHES "^quillora(::|_)(.*)$")
      list(APPEND names ${CMAKE_MATCH_2})
    endif()
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

function(quillora_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;PRIVATE;UNREACHED" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cc)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(target quillora_${name})
  # An archive's private dependencies reach its consumers' link. In the
  # installed package each outside one is linked when its imported target
  # exists, that is when a component that needs it was asked for: a program
  # asking for strings alone needs no libplist, since no object of strings
  # reaches the property lists of platform_system (UNREACHED;
  # scripts/check-library-components links every object of each component
  # with only what its configuration finds).
  set(private "")
  foreach(item IN LISTS ARG_PRIVATE)
    if(item MATCHES "^quillora::")
      list(APPEND private ${item})
    elseif(item MATCHES "^\\$<INSTALL_INTERFACE:(.*)>$")
      list(APPEND private "$<INSTALL_INTERFACE:$<TARGET_NAME_IF_EXISTS:${CMAKE_MATCH_1}>>")
    elseif(item MATCHES "^\\$<")
      list(APPEND private ${item})
    else()
      list(APPEND private "$<BUILD_INTERFACE:${item}>" "$<INSTALL_INTERFACE:$<TARGET_NAME_IF_EXISTS:${item}>>")
    endif()
  endforeach()
  if(sources)
    # Static archives unless BUILD_SHARED_LIBS; then one shared library per
    # target, libquillora_NAME.so.ABI, exporting only what QUILLORA_API marks
    # (quillora/platform/base/export.h, docs/shared-libraries.md).
    add_library(${target} ${sources})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "SHARED_LIBRARY")
      set_target_properties(${target} PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${QUILLORA_ABI_VERSION}
        CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
        LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/quillora.map)
      target_link_options(${target} PRIVATE -Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/quillora.map
        -Wl,--no-undefined)
    endif()
    target_link_libraries(${target} PUBLIC ${ARG_DEPENDS} PRIVATE ${private})
    set(scope PUBLIC)
  else()
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE ${ARG_DEPENDS})
    set(scope INTERFACE)
  endif()
  add_library(quillora::${name} ALIAS ${target})
  # What the installed component needs (QuilloraPackage.cmake): the
  # components it links, and what from outside its headers and its archive need.
  quillora_component_names(links ${ARG_DEPENDS} ${ARG_PRIVATE})
  quillora_external_names(uses ${ARG_DEPENDS})
  quillora_external_names(uses_privately ${ARG_PRIVATE})
  quillora_external_names(unreached ${ARG_UNREACHED})
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${name} QUILLORA_LINKS "${links}"
    QUILLORA_USES "${uses}" QUILLORA_USES_PRIVATELY "${uses_privately}" QUILLORA_UNREACHED "${unreached}")
  # Every header is included by its path from the tree's root
  # ("quillora/text/trimming.h"), the same in the tree and installed. The
  # detail/ headers of a unit serve its sources only and are not installed.
  target_include_directories(${target} ${scope}
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  install(FILES ${headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${folder} COMPONENT development)
  install(TARGETS ${target} EXPORT Quillora_${name}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT libraries NAMELINK_COMPONENT development)
  set_property(GLOBAL APPEND PROPERTY QUILLORA_LIBRARIES ${target})
  set_property(GLOBAL APPEND PROPERTY QUILLORA_COMPONENTS ${name})
endfunction()

# An umbrella target over the platform's sub-libraries or over everything;
# a component of the package like the others.
function(quillora_umbrella name)
  add_library(quillora_${name} INTERFACE)
  add_library(quillora::${name} ALIAS quillora_${name})
  quillora_component_names(links ${ARGN})
  set_target_properties(quillora_${name} PROPERTIES EXPORT_NAME ${name} QUILLORA_UMBRELLA ON
    QUILLORA_LINKS "${links}" QUILLORA_USES "" QUILLORA_USES_PRIVATELY "" QUILLORA_UNREACHED "")
  target_link_libraries(quillora_${name} INTERFACE ${ARGN})
  install(TARGETS quillora_${name} EXPORT Quillora_${name} COMPONENT development)
  set_property(GLOBAL APPEND PROPERTY QUILLORA_COMPONENTS ${name})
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
  # Never into a shared library: its users would get a second copy.
  if(${option} AND NOT BUILD_SHARED_LIBS)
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

# The declared graph of the targets built from quillora/ and cli/, written to
# <build>/quillora-layers.txt when configuring, for scripts/check-layers:
#
#   target NAME TYPE FOLDER      one per target, FOLDER relative to the tree
#   source NAME FILE             one per source file of the target
#   depends NAME DEP...          the targets NAME links directly (umbrellas
#                                replaced by what they gather)
#
# Read from the targets themselves, so the check sees the graph the build
# uses, and a target added later (a new back-end) is checked as it appears.
function(quillora_collect_targets dir out)
  get_property(here DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    quillora_collect_targets(${sub} below)
    list(APPEND here ${below})
  endforeach()
  set(${out} ${here} PARENT_SCOPE)
endfunction()

# The direct dependencies of `target` among `known`, umbrellas expanded.
function(quillora_direct_dependencies target known out)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(items ${target} INTERFACE_LINK_LIBRARIES)
  else()
    get_target_property(items ${target} LINK_LIBRARIES)
  endif()
  set(found "")
  foreach(item IN LISTS items)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
    if(NOT item OR NOT TARGET "${item}")
      continue()
    endif()
    get_target_property(aliased ${item} ALIASED_TARGET)
    if(aliased)
      set(item ${aliased})
    endif()
    get_target_property(umbrella ${item} QUILLORA_UMBRELLA)
    if(umbrella)
      quillora_direct_dependencies(${item} "${known}" gathered)
      list(APPEND found ${gathered})
    elseif(item IN_LIST known)
      list(APPEND found ${item})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES found)
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(quillora_write_layer_graph)
  set(targets "")
  foreach(dir IN ITEMS ${PROJECT_SOURCE_DIR}/quillora ${PROJECT_SOURCE_DIR}/cli)
    quillora_collect_targets(${dir} found)
    list(APPEND targets ${found})
  endforeach()
  set(checked "")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(umbrella ${target} QUILLORA_UMBRELLA)
    if(type MATCHES "LIBRARY$|^EXECUTABLE$" AND NOT umbrella)
      list(APPEND checked ${target})
    endif()
  endforeach()
  set(text "# The declared graph of Quillora's targets (cmake/QuilloraLibrary.cmake).\n")
  foreach(target IN LISTS checked)
    get_target_property(type ${target} TYPE)
    get_target_property(dir ${target} SOURCE_DIR)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${dir})
    string(APPEND text "target ${target} ${type} ${folder}\n")
    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
      if(source)
        get_filename_component(source ${source} ABSOLUTE BASE_DIR ${dir})
        file(RELATIVE_PATH source ${PROJECT_SOURCE_DIR} ${source})
        string(APPEND text "source ${target} ${source}\n")
      endif()
    endforeach()
    quillora_direct_dependencies(${target} "${checked}" dependencies)
    list(JOIN dependencies " " dependencies)
    string(APPEND text "depends ${target} ${dependencies}\n")
  endforeach()
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/quillora-layers.txt CONTENT "${text}")
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL quillora_write_layer_graph)
