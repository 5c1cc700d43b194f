# The compiler and linker flags a Debian package build uses (dpkg-buildflags with every hardening
# feature: stack protector, fortify, format checks, read-only relocations, immediate binding),
# for the packages' build (the release preset). Applied to every target of the tree.
option(ZORVAFLASH_DEB_BUILDFLAGS
       "Compile and link with the flags of dpkg-buildflags (DEB_BUILD_MAINT_OPTIONS=hardening=+all)" OFF)

if(ZORVAFLASH_DEB_BUILDFLAGS)
  find_program(ZORVAFLASH_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
  # Run in the source folder: the file-prefix map it adds names that folder, so that the
  # binaries do not carry the build machine's paths.
  foreach(flags CPPFLAGS CFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
              ${ZORVAFLASH_DPKG_BUILDFLAGS} --get ${flags}
      WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
      OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(deb_${flags} UNIX_COMMAND "${value}")
  endforeach()
  message(STATUS "dpkg-buildflags: ${deb_CPPFLAGS} ${deb_CXXFLAGS} ${deb_LDFLAGS}")
  add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:${deb_CPPFLAGS}>"
                      "$<$<COMPILE_LANGUAGE:C>:${deb_CFLAGS}>"
                      "$<$<COMPILE_LANGUAGE:CXX>:${deb_CXXFLAGS}>")
  add_link_options(${deb_LDFLAGS})
endif()
