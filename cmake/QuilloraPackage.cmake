# SPDX-License-Identifier: Apache-2.0
# The installed CMake package and pkg-config files, so that a program can take
# Quillora as a dependency, whole or by component (each target of the
# library is a component: strings, files, platform_text, ..., and the
# umbrellas platform and library):
#
#   find_package(Quillora 0.3 REQUIRED COMPONENTS strings)
#   target_link_libraries(app PRIVATE Quillora::strings)
#
#   c++ -std=c++20 app.cc $(pkg-config --cflags --libs quillora-strings)
#   c++ -std=c++20 app.cc $(pkg-config --cflags --libs quillora)   # everything
#
# A component needs from outside what its headers and the headers below use,
# and what the archives it stands on link unless none of its objects reaches
# it (UNREACHED of quillora_library): strings needs ICU and uchardet alone. Without
# COMPONENTS, find_package loads them all.
include(CMakePackageConfigHelpers)

get_property(quillora_pkg_dependencies GLOBAL PROPERTY QUILLORA_PKG_DEPENDENCIES)
get_property(quillora_components GLOBAL PROPERTY QUILLORA_COMPONENTS)
set(QUILLORA_PKG_DEPENDENCIES "${quillora_pkg_dependencies}")
set(QUILLORA_COMPONENTS "${quillora_components}")

# The components `name` stands on, lowest first (the order they were made in,
# which puts each after what it links), without `name` itself.
function(quillora_component_closure name out)
  set(pending ${name})
  set(seen "")
  while(pending)
    list(POP_FRONT pending current)
    get_target_property(links quillora_${current} QUILLORA_LINKS)
    foreach(link IN LISTS links)
      if(NOT link IN_LIST seen)
        list(APPEND seen ${link})
        list(APPEND pending ${link})
      endif()
    endforeach()
  endwhile()
  set(ordered ${quillora_components})
  if(seen)
    list(JOIN seen "|" alternatives)
    list(FILTER ordered INCLUDE REGEX "^(${alternatives})$")
  else()
    set(ordered "")
  endif()
  set(${out} ${ordered} PARENT_SCOPE)
endfunction()

# The pkg-config modules of external names (quillora_external_names).
function(quillora_pc_modules out)
  set(modules "")
  foreach(name IN LISTS ARGN)
    if(name STREQUAL "ICU")
      list(APPEND modules icu-i18n icu-uc)
    elseif(name STREQUAL "X11")
      list(APPEND modules x11)
    elseif(name MATCHES "^pkg:(.*)$")
      set(pkg_name "${CMAKE_MATCH_1}")
      foreach(dependency IN LISTS quillora_pkg_dependencies)
        if(dependency MATCHES "^${pkg_name}\\|(.*)$")
          string(REPLACE ">=" " >= " module "${CMAKE_MATCH_1}")
          list(APPEND modules "${module}")
        endif()
      endforeach()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES modules)
  list(JOIN modules ", " modules)
  set(${out} "${modules}" PARENT_SCOPE)
endfunction()

# The -l flags of components, highest first as the linker wants them.
function(quillora_pc_libs out)
  set(flags "")
  foreach(component IN LISTS ARGN)
    get_target_property(type quillora_${component} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      set(flags "-lquillora_${component} ${flags}")
    endif()
  endforeach()
  string(STRIP "${flags}" flags)
  set(${out} "${flags}" PARENT_SCOPE)
endfunction()

set(cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Quillora)
set(pc_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
# The .pc files find the prefix from their own folder, however deep the
# library folder is (lib, or lib/x86_64-linux-gnu below /usr).
if(IS_ABSOLUTE "${pc_dir}")
  set(QUILLORA_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  string(REGEX REPLACE "[^/]+" ".." QUILLORA_PC_PREFIX "${pc_dir}")
  set(QUILLORA_PC_PREFIX "\${pcfiledir}/${QUILLORA_PC_PREFIX}")
endif()
set(generated ${PROJECT_BINARY_DIR}/package)
set(everything_needs "")
foreach(component IN LISTS quillora_components)
  set(target quillora_${component})
  quillora_component_closure(${component} closure)
  get_target_property(unreached ${target} QUILLORA_UNREACHED)
  # What its own and the lower components' headers use, and what their
  # archives link unless no object of this component reaches it. A shared
  # library's own links stay inside it.
  set(needs "")
  foreach(member IN LISTS closure component)
    get_target_property(uses quillora_${member} QUILLORA_USES)
    list(APPEND needs ${uses})
    get_target_property(type quillora_${member} TYPE)
    if(NOT type STREQUAL "SHARED_LIBRARY")
      get_target_property(uses quillora_${member} QUILLORA_USES_PRIVATELY)
      if(NOT member STREQUAL component AND unreached)
        list(REMOVE_ITEM uses ${unreached})
      endif()
      list(APPEND needs ${uses})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES needs)
  list(APPEND everything_needs ${needs})

  install(EXPORT Quillora_${component} NAMESPACE Quillora:: FILE Quillora-${component}-targets.cmake
    DESTINATION ${cmake_dir} COMPONENT development)
  file(CONFIGURE OUTPUT ${generated}/QuilloraComponent-${component}.cmake CONTENT
"# SPDX-License-Identifier: Apache-2.0
# The component ${component} of the Quillora package (cmake/QuilloraPackage.cmake).
# The components it stands on, lowest first, loaded before it:
set(Quillora_${component}_CLOSURE ${closure})
# What it needs from outside the package:
set(Quillora_${component}_NEEDS ${needs})
")
  install(FILES ${generated}/QuilloraComponent-${component}.cmake DESTINATION ${cmake_dir} COMPONENT development)

  set(QUILLORA_PC_NAME "Quillora ${component}")
  set(QUILLORA_PC_DESCRIPTION "The ${component} component of the Quillora text library (C++20)")
  quillora_pc_modules(QUILLORA_PC_REQUIRES ${needs})
  quillora_pc_libs(QUILLORA_PC_LIBS ${closure} ${component})
  configure_file(cmake/quillora.pc.in ${generated}/quillora-${component}.pc @ONLY)
  install(FILES ${generated}/quillora-${component}.pc DESTINATION ${pc_dir} COMPONENT development)
endforeach()

configure_package_config_file(cmake/QuilloraConfig.cmake.in
  ${PROJECT_BINARY_DIR}/QuilloraConfig.cmake INSTALL_DESTINATION ${cmake_dir})
# 0.x: a minor version may break its interface, so only the same minor matches.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/QuilloraConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/QuilloraConfig.cmake ${PROJECT_BINARY_DIR}/QuilloraConfigVersion.cmake
  DESTINATION ${cmake_dir} COMPONENT development)

# quillora.pc: the whole library and the desktop back-ends.
set(QUILLORA_PC_NAME "Quillora")
set(QUILLORA_PC_DESCRIPTION "Text and file library of the Quillora text services (C++20)")
quillora_pc_modules(QUILLORA_PC_REQUIRES ${everything_needs})
quillora_pc_libs(QUILLORA_PC_LIBS ${quillora_components})
configure_file(cmake/quillora.pc.in ${PROJECT_BINARY_DIR}/quillora.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/quillora.pc DESTINATION ${pc_dir} COMPONENT development)
