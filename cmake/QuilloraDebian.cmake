# What makes Quillora a program on a Debian system beyond the binary and its
# bundle: the manual page, shell completion, the system-wide session-bus
# service and the application entry; and the .deb that CPack builds of them.
#
#   cmake -S . -B build-package -G Ninja -DCMAKE_INSTALL_PREFIX=/usr
#   cmake --build build-package --target package   # quillora_VERSION_ARCH.deb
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

# The session bus starts the installed provider for every user.
file(WRITE ${quillora_generated}/org.quillora.Quillora.service
     "[D-BUS Service]\nName=org.quillora.Quillora\nExec=${CMAKE_INSTALL_FULL_BINDIR}/quillora --bus\n")
install(FILES ${quillora_generated}/org.quillora.Quillora.service
        DESTINATION ${CMAKE_INSTALL_DATADIR}/dbus-1/services COMPONENT program)

# The application entry, one action per service, every catalogue's titles:
# the program itself writes it from the staged bundle.
set(quillora_entry ${quillora_generated}/org.quillora.Quillora.desktop)
add_custom_command(OUTPUT ${quillora_entry}
  COMMAND ${CMAKE_COMMAND} -DQUILLORA=$<TARGET_FILE:quillora> -DRESOURCES=${PROJECT_BINARY_DIR}/share/quillora
          -DPROGRAM=${CMAKE_INSTALL_FULL_BINDIR}/quillora -DOUTPUT=${quillora_entry}
          -P ${PROJECT_SOURCE_DIR}/cmake/write_desktop_entry.cmake
  DEPENDS quillora quillora_bundle ${PROJECT_SOURCE_DIR}/cmake/write_desktop_entry.cmake
  COMMENT "Writing the application entry"
  VERBATIM)
add_custom_target(quillora_desktop_entry ALL DEPENDS ${quillora_entry})
install(FILES ${quillora_entry} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT program)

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
# The package installs where the build was configured to: the entry's and
# the bus service's Exec lines name that folder.
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
if(NOT CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  message(STATUS "The .deb installs below ${CMAKE_INSTALL_PREFIX}; a Debian package wants -DCMAKE_INSTALL_PREFIX=/usr")
endif()
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL program)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME quillora)
set(CPACK_DEBIAN_PROGRAM_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xclip | wl-clipboard, xdotool, zenity | rofi | dmenu")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libnotify-bin")
include(CPack)
