# The install components that debian/ makes packages of, and their manual pages:
#   gui        zorvaflash-gui: the wizard, its desktop entry, icons and AppStream metainfo
#   cli        zorvaflash-cli: zorvaflash-update, the command line (when the tree has it)
#   common     zorvaflash-common: the modules both programs load when they need them
#   simulator  zorvaflash-simulator: the simulated maker libraries, zorvaflash-bench, the demo
# Included at the end of the root CMakeLists.txt, once every target exists.

# The components; the command line's only once its target exists.
set(ZORVAFLASH_PACKAGES gui simulator)
if(TARGET zorvaflash-update)
  list(APPEND ZORVAFLASH_PACKAGES cli)
endif()

# Manual pages, written in roff (packaging/man); the version is filled in, then each is
# compressed as Debian wants it.
set(manual_pages zorvaflash_gui:gui zorvaflash-bench:simulator zorvaflash-update:cli)
# The libraries' folder the pages name, as the packages install it.
set(ZORVAFLASH_LIBRARY_DIR /usr/${ZORVAFLASH_PRIVATE_LIBDIR})
set(compressed_pages)
foreach(entry IN LISTS manual_pages)
  string(REPLACE ":" ";" entry ${entry})
  list(GET entry 0 page)
  list(GET entry 1 component)
  if(NOT component IN_LIST ZORVAFLASH_PACKAGES)
    continue()
  endif()
  configure_file(${CMAKE_CURRENT_LIST_DIR}/man/${page}.1.in ${CMAKE_BINARY_DIR}/man/${page}.1 @ONLY)
  set(compressed ${CMAKE_BINARY_DIR}/man/${page}.1.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND gzip -9nkf ${CMAKE_BINARY_DIR}/man/${page}.1
    DEPENDS ${CMAKE_BINARY_DIR}/man/${page}.1 VERBATIM)
  list(APPEND compressed_pages ${compressed})
  install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
endforeach()
add_custom_target(zorvaflash_manual_pages ALL DEPENDS ${compressed_pages})

# The run lock, made at boot by systemd-tmpfiles. Each program's package brings the entry under
# a name of its own, so that both can be installed; the duplicate line is harmless.
# The folder of the line's shared settings file (README, "Setting up a line"), made by the
# package that both programs depend on.
# /etc/xdg, the base-directory default, whatever the prefix.
install(DIRECTORY DESTINATION /etc/xdg/Vandrel COMPONENT common)

foreach(component gui cli)
  if(component IN_LIST ZORVAFLASH_PACKAGES)
    install(FILES ${CMAKE_CURRENT_LIST_DIR}/zorvaflash.tmpfiles DESTINATION lib/tmpfiles.d
            RENAME zorvaflash-${component}.conf COMPONENT ${component})
  endif()
endforeach()
