# SPDX-License-Identifier: Apache-2.0
# What makes Quillora a program on a Debian system beyond the binary and its
# bundle: the manual page, shell completion, the system-wide session-bus
# service and the application entry; and the .deb that CPack builds of them.
#
#   cmake --build build --target package   # build/*.deb, for /usr
# (scripts/check-package does this from a build of its own and checks what
# each package holds, and lintian).
#
# Three install components, one package each: "program" (quillora: both
# programs, the bundle and all of the above), "libraries" (libquillora0: the
# shared libraries of a -DBUILD_SHARED_LIBS=ON build) and "development"
# (libquillora-dev: headers, static archives or the shared libraries' links,
# the CMake package, pkg-config files and examples).
include(GNUInstallDirs)

set(quillora_generated ${PROJECT_BINARY_DIR}/installed)

# The manual page, with the version filled in, compressed as man-db and
# Debian expect it (-n: no time stamp, so that the package is reproducible).
find_program(QUILLORA_GZIP gzip REQUIRED)
set(quillora_compressed "")
function(quillora_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${QUILLORA_GZIP} -9nc ${source} > ${output}
    DEPENDS ${source}
    COMMENT "Compressing ${source}"
    VERBATIM)
  set_property(GLOBAL APPEND PROPERTY QUILLORA_COMPRESSED ${output})
endfunction()
foreach(page IN ITEMS quillora quillora-desktop)
  configure_file(${PROJECT_SOURCE_DIR}/resources/man/${page}.1 ${quillora_generated}/${page}.1 @ONLY)
  quillora_gzip(${quillora_generated}/${page}.1 ${quillora_generated}/${page}.1.gz)
  install(FILES ${quillora_generated}/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT program)
endforeach()

# Each package's copyright (Debian's machine-readable format) and changelog.
# A program that links libraries from their static archives carries their
# code, so their own copyright files go beside ours.
set(quillora_static_packages "")
if(QUILLORA_STATIC_ICU)
  list(APPEND quillora_static_packages libicu72)
endif()
if(QUILLORA_STATIC_LIBS)
  list(APPEND quillora_static_packages libgumbo1 libpng16-16 libjpeg62-turbo libtiff6 libwebp7 liblerc4
       libjbig0 libzstd1 liblzma5 libdeflate0 zlib1g libstdc++6)
endif()
set(quillora_third_party "")
foreach(package IN LISTS quillora_static_packages)
  if(EXISTS /usr/share/doc/${package}/copyright)
    list(APPEND quillora_third_party ${package})
    install(FILES /usr/share/doc/${package}/copyright DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/quillora/third-party
            RENAME ${package} COMPONENT program)
  endif()
endforeach()
set(QUILLORA_STATIC_COPYRIGHT "")
if(quillora_third_party)
  list(JOIN quillora_third_party ", " names)
  set(QUILLORA_STATIC_COPYRIGHT
      "Comment: quillora holds code of ${names}, linked from their static\n archives; their copyright files are in third-party/ beside this file.\n")
endif()
configure_file(${PROJECT_SOURCE_DIR}/resources/debian/copyright.in ${quillora_generated}/copyright @ONLY)
quillora_gzip(${PROJECT_SOURCE_DIR}/resources/debian/changelog ${quillora_generated}/changelog.gz)
foreach(package IN ITEMS quillora libquillora0 libquillora-dev)
  if(package STREQUAL "quillora")
    set(component program)
  elseif(package STREQUAL "libquillora0")
    set(component libraries)
  else()
    set(component development)
  endif()
  install(FILES ${quillora_generated}/copyright ${quillora_generated}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
endforeach()
file(GLOB quillora_examples CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/examples/*)
install(FILES ${quillora_examples} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/libquillora-dev/examples
        COMPONENT development)
get_property(quillora_compressed GLOBAL PROPERTY QUILLORA_COMPRESSED)
add_custom_target(quillora_manual ALL DEPENDS ${quillora_compressed})

# Completion, each where its shell looks for completions that come with the
# system. zsh on Debian reads vendor-completions below /usr, and
# site-functions below any other prefix; the choice is made when installing,
# since a package installs below /usr whatever the build's own prefix.
install(FILES ${PROJECT_SOURCE_DIR}/resources/completion/quillora.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME quillora COMPONENT program)
install(CODE "
  set(zsh_dir site-functions)
  if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
    set(zsh_dir vendor-completions)
  endif()
  file(INSTALL \"${PROJECT_SOURCE_DIR}/resources/completion/_quillora\"
       DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/zsh/\${zsh_dir}\")"
  COMPONENT program)
install(FILES ${PROJECT_SOURCE_DIR}/resources/completion/quillora.fish
        DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d COMPONENT program)

# The session bus starts the installed provider for every user, and the
# application entry (one action per service, every catalogue's titles) runs
# it. Both name the installed program, so they are written when installing,
# for the prefix installed into (a package's /usr, or `--prefix`); the
# program itself writes the entry from the staged bundle.
install(CODE "
  set(prefix \"\${CMAKE_INSTALL_PREFIX}\")
  set(program \"\${prefix}/${CMAKE_INSTALL_BINDIR}/quillora\")
  set(staging \"${quillora_generated}/staging\")
  file(MAKE_DIRECTORY \"\${staging}\")
  file(WRITE \"\${staging}/org.quillora.Quillora.service\"
       \"[D-BUS Service]\\nName=org.quillora.Quillora\\nExec=\${program} --bus\\n\")
  execute_process(
    COMMAND \"${CMAKE_COMMAND}\" -E env QUILLORA_RESOURCES=${PROJECT_BINARY_DIR}/share/quillora LC_ALL=C.UTF-8 LANGUAGE=
            \"$<TARGET_FILE:quillora-desktop>\" install-desktop --print-entry \"\${program}\"
    OUTPUT_FILE \"\${staging}/org.quillora.Quillora.desktop\"
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR \"quillora-desktop install-desktop --print-entry failed: \${status}\")
  endif()
  file(INSTALL \"\${staging}/org.quillora.Quillora.service\"
       DESTINATION \"\${prefix}/${CMAKE_INSTALL_DATADIR}/dbus-1/services\")
  file(INSTALL \"\${staging}/org.quillora.Quillora.desktop\"
       DESTINATION \"\${prefix}/${CMAKE_INSTALL_DATADIR}/applications\")"
  COMPONENT program)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillora)
set(CPACK_PACKAGE_VENDOR "the Quillora developers")
set(CPACK_PACKAGE_CONTACT "Quillora developers <developers@quillora.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
# A component's DEPENDS becomes its package's dependency on the other.
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Stripped binaries. Their debug information is kept beside the build by
# scripts/check-package, as build-id files (debug/.build-id/NN/REST.debug)
# that gdb and debuginfod find; CPack's own -dbgsym packages list paths of the
# build machine in their md5sums.
set(CPACK_STRIP_FILES ON)

set(CPACK_COMPONENTS_ALL program development)
if(BUILD_SHARED_LIBS)
  list(APPEND CPACK_COMPONENTS_ALL libraries)
endif()
set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME quillora)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_RECOMMENDS "xclip | wl-clipboard, xdotool, zenity | rofi | dmenu")
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SUGGESTS "libnotify-bin, ydotool")
set(CPACK_COMPONENT_PROGRAM_DESCRIPTION [[text services for the selection, the command line and the desktop
Quillora offers 35 text services (case, line endings, sorting, trimming,
tabs, statistics, cleanup, quotes, ROT13, encodings, dates and folder
listings) and a second catalogue built on its library (unwrapping mail,
summaries, natural order, duplicate lines, diacritics, normal forms,
Base64, links, HTML to styled text), on plain and styled text. They run
from the command line (quillora run) and as a session-bus Services
provider behind a menu of its own (quillora menu).]])

set(CPACK_DEBIAN_LIBRARIES_PACKAGE_NAME libquillora${PROJECT_VERSION_MAJOR})
set(CPACK_DEBIAN_LIBRARIES_PACKAGE_SECTION libs)
# The shlibs file, so that programs built against the libraries depend on
# this package at least at the version they were built with.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
# The dynamic linker's cache is refreshed through dpkg's trigger.
set(CPACK_DEBIAN_LIBRARIES_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/resources/debian/triggers)
set(CPACK_COMPONENT_LIBRARIES_DESCRIPTION [[text and file library of the Quillora text services
The shared libraries of Quillora: character classes and lines, trimming
and tabs, word separation, normalisation, insensitive comparison,
searching, encodings, file names and natural order, Base64, ZIP
archives, property lists, styled text with RTF and HTML.]])

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libquillora-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION [[text and file library of the Quillora text services - development files
Headers (include/quillora/...), static archives, the CMake package
(find_package(Quillora)), pkg-config files and example programs of the
Quillora C++20 library.]])
if(BUILD_SHARED_LIBS)
  set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS libraries)
  set(CPACK_COMPONENT_PROGRAM_DEPENDS libraries)
  # The programs need the package's own shared libraries, found in the build
  # tree: the dependency on libquillora0 comes from the component's DEPENDS.
  get_property(quillora_package_libraries GLOBAL PROPERTY QUILLORA_LIBRARIES)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "")
  foreach(target IN LISTS quillora_package_libraries)
    get_target_property(folder ${target} BINARY_DIR)
    list(APPEND CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${folder})
  endforeach()
endif()
include(CPack)
