# SPDX-License-Identifier: Apache-2.0
# What makes Quillora a program on a Debian system beyond the binary and its
# bundle: the manual page, shell completion, the system-wide session-bus
# service and the application entry; and the .deb that CPack builds of them.
#
#   cmake --build build --target package   # build/quillora_VERSION_ARCH.deb, for /usr
# (scripts/check-package does this and checks what the package holds).
#
# All of it, the program and the bundle go into the install component
# "program", which is what the package holds; the library's headers, archives
# and CMake files stay out of it (`cmake --install` still installs them).
include(GNUInstallDirs)

set(quillora_generated ${PROJECT_BINARY_DIR}/installed)

# The manual page, with the version filled in, compressed as man-db and
# Debian expect it (-n: no time stamp, so that the package is reproducible).
configure_file(${PROJECT_SOURCE_DIR}/resources/man/quillora.1 ${quillora_generated}/quillora.1 @ONLY)
find_program(QUILLORA_GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${quillora_generated}/quillora.1.gz
  COMMAND ${QUILLORA_GZIP} -9nkf ${quillora_generated}/quillora.1
  DEPENDS ${quillora_generated}/quillora.1
  COMMENT "Compressing the manual page"
  VERBATIM)
add_custom_target(quillora_manual ALL DEPENDS ${quillora_generated}/quillora.1.gz)
install(FILES ${quillora_generated}/quillora.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT program)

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
set(CPACK_PACKAGE_CONTACT "the Quillora developers <quillora@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "text services for the selection, the command line and the desktop")
set(CPACK_PACKAGE_DESCRIPTION
    "Quillora offers 35 text services (case, line endings, sorting, trimming,\n"
    "tabs, statistics, cleanup, quotes, ROT13, encodings, dates and folder\n"
    "listings) on plain and styled text, from the command line (quillora run)\n"
    "and as a session-bus Services provider behind a menu of its own\n"
    "(quillora menu).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL program)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME quillora)
set(CPACK_DEBIAN_PROGRAM_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xclip | wl-clipboard, xdotool, zenity | rofi | dmenu")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libnotify-bin, ydotool")
include(CPack)
