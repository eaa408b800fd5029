# SPDX-License-Identifier: Apache-2.0
# Wayland protocol bindings generated at build time by wayland-scanner.
#
#   quillora_wayland_protocol(quillora_wayland_desktop ${CMAKE_CURRENT_SOURCE_DIR}/protocols/x.xml)
#
# gives the target the client header "x-client-protocol.h" (on its private
# include path) and the protocol's interface tables. The tables are C; they
# are compiled as C++ behind the header, whose extern "C" declarations give
# them C linkage, so that the project needs no C compiler.
include_guard(GLOBAL)

find_program(WAYLAND_SCANNER wayland-scanner REQUIRED)

function(quillora_wayland_protocol target xml)
  get_filename_component(name ${xml} NAME_WE)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/wayland-protocols)
  set(header ${out}/${name}-client-protocol.h)
  set(code ${out}/${name}-protocol.c)
  add_custom_command(OUTPUT ${header}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
    COMMAND ${WAYLAND_SCANNER} client-header ${xml} ${header}
    DEPENDS ${xml} VERBATIM)
  add_custom_command(OUTPUT ${code}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
    COMMAND ${WAYLAND_SCANNER} private-code ${xml} ${code}
    DEPENDS ${xml} VERBATIM)
  set(unit ${out}/${name}-protocol.cc)
  file(GENERATE OUTPUT ${unit} CONTENT "#include \"${name}-client-protocol.h\"\n#include \"${name}-protocol.c\"\n")
  # The tables' hidden visibility follows the header's plain declarations.
  set_source_files_properties(${unit} PROPERTIES OBJECT_DEPENDS "${header};${code}" COMPILE_OPTIONS -Wno-attributes)
  target_sources(${target} PRIVATE ${header} ${unit})
  target_include_directories(${target} PRIVATE ${out})
endfunction()
