# The Debian packages, built with CPack from a release tree (`cpack --preset release`):
#   zorvaflash-gui        the wizard, its desktop entry, icons and AppStream metainfo
#   zorvaflash-cli        zorvaflash-update, the command line (when the tree has it)
#   zorvaflash-simulator  the simulated maker libraries, zorvaflash-bench and the demo folder
# each with its copyright, changelog and manual pages, its programs and libraries stripped.
# Included at the end of the root CMakeLists.txt, once every target exists.

set(ZORVAFLASH_DEB_VERSION ${PROJECT_VERSION}-${ZORVAFLASH_DEB_RELEASE})

# The components that become packages; the command line's only once its target exists.
set(ZORVAFLASH_PACKAGES gui simulator)
if(TARGET zorvaflash-update)
  list(APPEND ZORVAFLASH_PACKAGES cli)
endif()
set(package_of_gui zorvaflash-gui)
set(package_of_cli zorvaflash-cli)
set(package_of_simulator zorvaflash-simulator)

# Manual pages, written in roff (packaging/man); the version is filled in, then each is
# compressed as Debian wants it.
set(manual_pages zorvaflash_gui:gui zorvaflash-bench:simulator zorvaflash-update:cli)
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

# The changelog of the source and the machine-readable copyright, in each package's doc folder.
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${CMAKE_BINARY_DIR}/doc/changelog.Debian @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/doc/changelog.Debian.gz
  COMMAND gzip -9nkf ${CMAKE_BINARY_DIR}/doc/changelog.Debian
  DEPENDS ${CMAKE_BINARY_DIR}/doc/changelog.Debian VERBATIM)
add_custom_target(zorvaflash_package_docs ALL
  DEPENDS ${compressed_pages} ${CMAKE_BINARY_DIR}/doc/changelog.Debian.gz)
# Lintian's overrides: these packages are not uploaded to Debian, so their first changelog entry
# closes no bug that asks for them.
foreach(component IN LISTS ZORVAFLASH_PACKAGES)
  set(package ${package_of_${component}})
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${CMAKE_BINARY_DIR}/doc/changelog.Debian.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
  configure_file(${CMAKE_CURRENT_LIST_DIR}/lintian-overrides.in
                 ${CMAKE_BINARY_DIR}/lintian-overrides/${package} @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/lintian-overrides/${package}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides COMPONENT ${component})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zorvaflash)
set(CPACK_PACKAGE_VENDOR Vandrel)
set(CPACK_PACKAGE_CONTACT "Vandrel <support@vandrel.com>")
set(CPACK_DEB_COMPONENT_INSTALL ON)
# Each package's synopsis is the first line of its component's description, not the project's.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
set(CPACK_COMPONENTS_ALL ${ZORVAFLASH_PACKAGES})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${ZORVAFLASH_DEB_RELEASE})
set(CPACK_DEBIAN_PACKAGE_SOURCE zorvaflash)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://vandrel.com/)

# Stripped programs and libraries (the strip of packaging/strip.in); their debug symbols stay in
# the release tree's binaries. CPack 3.25's -dbgsym packages (CPACK_DEBIAN_DEBUGINFO_PACKAGE)
# would list their files in md5sums by the build machine's paths and lack a copyright, which
# lintian reports as errors.
set(CPACK_STRIP_FILES ON)

# Depends from dpkg-shlibdeps. The maker's libraries lie in the build tree's lib folder, where
# it finds their symbols; which package installs them it cannot know, so each package that
# needs them names the virtual package below. The Qt platform plugin and the SQLite driver are
# loaded as plugins, which dpkg-shlibdeps cannot see.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_LIBRARY_OUTPUT_DIRECTORY})

# Any package of the maker's three libraries in the private folder provides
# zorvaflash-maker-libraries, the simulator's as well as a real one; only one at a time.
set(ZORVAFLASH_MAKER_LIBRARIES zorvaflash-maker-libraries)

set(CPACK_DEBIAN_GUI_PACKAGE_NAME ${package_of_gui})
set(CPACK_COMPONENT_GUI_DESCRIPTION "firmware update wizard for Vandrel CAN interfaces
A wizard that updates the firmware of the Vandrel CAN bus interfaces attached
to the computer, USB interfaces and PCI cards alike. It shows the update
instructions, lists the attached devices, opens the release notes of their
firmware, programs each selected device through the maker's flashing libraries
while their output scrolls into a log, restarts every device and reports the
result of each one. Every run is kept in an update history.")
# ALSA and udev are loaded when first used, so dpkg-shlibdeps cannot see them.
set(CPACK_DEBIAN_GUI_PACKAGE_DEPENDS
    "qt6-qpa-plugins, libqt6sql6-sqlite, libasound2, libudev1, ${ZORVAFLASH_MAKER_LIBRARIES}")
# xdg-open opens the release notes; Qt's own translations go with the program's.
set(CPACK_DEBIAN_GUI_PACKAGE_RECOMMENDS "xdg-utils, qt6-translations-l10n")

set(CPACK_DEBIAN_CLI_PACKAGE_NAME ${package_of_cli})
set(CPACK_COMPONENT_CLI_DESCRIPTION "command-line firmware updater for Vandrel CAN interfaces
zorvaflash-update lists the attached Vandrel CAN bus interfaces and updates
their firmware with the same update as the wizard, for scripts and production
lines: exit codes for each outcome, JSON output, and a loop that updates every
device as it is plugged in. It needs no display.")
set(CPACK_DEBIAN_CLI_PACKAGE_DEPENDS "libqt6sql6-sqlite, libudev1, ${ZORVAFLASH_MAKER_LIBRARIES}")

set(CPACK_DEBIAN_SIMULATOR_PACKAGE_NAME ${package_of_simulator})
set(CPACK_COMPONENT_SIMULATOR_DESCRIPTION "simulated Vandrel interface and flashing libraries
Stand-ins for the maker's interface-driver and flashing libraries of Vandrel
CAN interfaces, with the same binary interface, over a simulated bench of
attached devices described in an INI file. The zorvaflash-bench tool lists,
plugs, unplugs and changes the simulated devices, and a demo firmware folder
with its bench is in /usr/share/zorvaflash/demo. They let the firmware update
programs be tried, tested and demonstrated without hardware.")
set(CPACK_DEBIAN_SIMULATOR_PACKAGE_PROVIDES ${ZORVAFLASH_MAKER_LIBRARIES})
set(CPACK_DEBIAN_SIMULATOR_PACKAGE_CONFLICTS ${ZORVAFLASH_MAKER_LIBRARIES})
set(CPACK_DEBIAN_SIMULATOR_PACKAGE_REPLACES ${ZORVAFLASH_MAKER_LIBRARIES})

include(CPack)
