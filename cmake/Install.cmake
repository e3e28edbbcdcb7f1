# Install rules (GNUInstallDirs; DESTDIR and CMAKE_INSTALL_PREFIX honoured)
# and the Debian package of `cpack -G DEB`.

set(LS_MAINTAINER "Lanternslide developers <lanternslide-dev@example.org>")

foreach(program lanternslide lanternslide-pack lanternslide-fx)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

# The launcher of users' own savers goes where mate-screensaver and
# xfce4-screensaver start programs from, /usr/libexec/xscreensaver: only an
# install under /usr (the Debian package, make install PREFIX=/usr) reaches it.
if(TARGET lanternslide-user-saver)
  install(CODE "
    if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
      file(INSTALL DESTINATION \"/usr/libexec/xscreensaver\" TYPE EXECUTABLE
           FILES \"$<TARGET_FILE:lanternslide-user-saver>\")
      if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_STRIP}\" \"\$ENV{DESTDIR}/usr/libexec/xscreensaver/lanternslide-user-saver\")
      endif()
    else()
      message(STATUS \"Not installed: lanternslide-user-saver (it belongs in /usr/libexec/xscreensaver, \"
                     \"outside \${CMAKE_INSTALL_PREFIX}; PREFIX=/usr installs it there). Without it \"
                     \"mate-screensaver and xfce4-screensaver run only savers installed with --system.\")
    endif()")
endif()

# The program icon: drawn as SVG in the tree, rendered to the hicolor sizes.
find_program(LS_RSVG_CONVERT rsvg-convert)
set(icon_svg ${CMAKE_SOURCE_DIR}/data/icons/lanternslide.svg)
install(FILES ${icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
if(LS_RSVG_CONVERT)
  set(icon_pngs)
  foreach(size 16 22 24 32 48 64 128 256)
    set(png ${CMAKE_BINARY_DIR}/icons/${size}x${size}/lanternslide.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
      COMMAND ${LS_RSVG_CONVERT} -w ${size} -h ${size} ${icon_svg} -o ${png}
      DEPENDS ${icon_svg} VERBATIM)
    list(APPEND icon_pngs ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  add_custom_target(ls_icons ALL DEPENDS ${icon_pngs})
else()
  message(WARNING "rsvg-convert (librsvg2-bin) not found: only the SVG icon is installed")
endif()

# Man pages: roff sources in docs/man, the version filled in, compressed.
find_program(LS_GZIP gzip REQUIRED)
set(man_pages)
foreach(page lanternslide lanternslide-pack lanternslide-fx)
  set(VERSION ${PROJECT_VERSION})
  configure_file(${CMAKE_SOURCE_DIR}/docs/man/${page}.1 ${CMAKE_BINARY_DIR}/man/${page}.1 @ONLY)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man/${page}.1.gz
    COMMAND ${LS_GZIP} -9nkf ${CMAKE_BINARY_DIR}/man/${page}.1
    DEPENDS ${CMAKE_BINARY_DIR}/man/${page}.1 VERBATIM)
  list(APPEND man_pages ${CMAKE_BINARY_DIR}/man/${page}.1.gz)
endforeach()
add_custom_target(ls_man_pages ALL DEPENDS ${man_pages})
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The package's documents.
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog.Debian @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz
  COMMAND ${LS_GZIP} -9nkf ${CMAKE_BINARY_DIR}/packaging/changelog.Debian
  DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.Debian VERBATIM)
add_custom_target(ls_package_docs ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz)
# A native package (no Debian revision): its changelog is changelog.gz.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/lanternslide)
install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/lanternslide RENAME changelog.gz)

# `make uninstall`: removes what the last install wrote (its manifest).
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -P ${CMAKE_SOURCE_DIR}/cmake/Uninstall.cmake
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR} VERBATIM)

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lanternslide)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${LS_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libmpv, FluidSynth, ALSA's library and the X input extension's are opened
# at run time, out of shlibdeps' sight: the package depends on the packages
# that hold their sonames.
set(ls_opened_packages)
foreach(soname ${LS_MPV_SONAME} ${LS_FLUIDSYNTH_SONAME} ${LS_ASOUND_SONAME} ${LS_XCB_XINPUT_SONAME})
  execute_process(COMMAND dpkg-query -S "*/${soname}" OUTPUT_VARIABLE owner ERROR_QUIET)
  string(REGEX MATCH "^[^:]+" package "${owner}")
  if(package)
    list(APPEND ls_opened_packages ${package})
  endif()
endforeach()
list(JOIN ls_opened_packages ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-image-formats-plugins")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xscreensaver | mate-screensaver")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "slideshow screen saver for X11 desktops")
# CPack puts the summary first and indents every line; an empty line
# becomes the " ." paragraph break.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Lanternslide plays pictures with captions and masks over a gradient or
picture background, changed by 116 animated transition effects, with music
and video clips, as a full-screen saver, as a preview inside a host's window
or as a configuration panel.

lanternslide-pack builds a saver from your own files: one program that holds
its pictures and settings. It also registers a saver with xscreensaver,
mate-screensaver and xfce4-screensaver. lanternslide-fx runs one transition
effect offscreen.")
include(CPack)
