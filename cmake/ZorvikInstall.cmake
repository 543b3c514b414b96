# Installing: the programs, the desktop entry, the icon at the usual sizes (drawn from its
# SVG source), the AppStream metainfo and the manual page; CPack makes a Debian package of
# the same tree.
include(GNUInstallDirs)

set(ZORVIK_APP_ID example.zorvik.Zorvik)
set(_pkg ${PROJECT_SOURCE_DIR}/packaging)
set(_out ${PROJECT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${_out})

# After a build of only the programs (scripts/play) the icons are not made yet.
zorvik_install_builds(zorvik zorvik-headless zorvik_icons)
install(TARGETS zorvik zorvik-headless RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The browser build that zorvik-server serves at /play/ (its web_dir default), in the
# server's package when named: -DZORVIK_WEB_SITE_DIR=$PWD/build/web/site after
# `cmake --build --preset web`. Empty (the default): the package holds no page.
set(ZORVIK_WEB_SITE_DIR "" CACHE PATH "The web build's site/ folder, installed with the server")
if(ZORVIK_WEB_SITE_DIR)
  install(DIRECTORY ${ZORVIK_WEB_SITE_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/zorvik/web
    COMPONENT server EXCLUDE_FROM_ALL PATTERN sizes.txt EXCLUDE)
endif()
install(FILES ${_pkg}/${ZORVIK_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The recorded game's file type, which the desktop entry opens (zorvik FILE.zvr).
install(FILES ${_pkg}/zorvik.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)

configure_file(${_pkg}/${ZORVIK_APP_ID}.metainfo.xml ${_out}/${ZORVIK_APP_ID}.metainfo.xml @ONLY)
install(FILES ${_out}/${ZORVIK_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

configure_file(${_pkg}/zorvik.6 ${_out}/zorvik.6 @ONLY)
# The runner's page is a link to the same one, made in the build tree and installed as a
# file, so that every install (and its manifest) and the package hold it alike.
file(CREATE_LINK zorvik.6 ${_out}/zorvik-headless.6 SYMBOLIC)
install(FILES ${_out}/zorvik.6 ${_out}/zorvik-headless.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# The window icon's source, rasterised at the hicolor theme's usual sizes; the SVG itself
# goes in as the scalable one.
set(_icon_svg ${PROJECT_SOURCE_DIR}/assets/art/icon/00-icon.svg)
find_program(RSVG_CONVERT rsvg-convert)
if(NOT RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert (Debian package librsvg2-bin) draws the installed icons")
endif()
set(_icons)
foreach(size 16 22 24 32 48 64 128 256)
  set(_png ${_out}/icons/${size}x${size}/${ZORVIK_APP_ID}.png)
  add_custom_command(OUTPUT ${_png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_out}/icons/${size}x${size}
    COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${_png} ${_icon_svg}
    DEPENDS ${_icon_svg} VERBATIM)
  list(APPEND _icons ${_png})
  install(FILES ${_png}
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(zorvik_icons ALL DEPENDS ${_icons})
install(FILES ${_icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  RENAME ${ZORVIK_APP_ID}.svg)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zorvik)
set(CPACK_PACKAGE_VENDOR "Zorvik Online")
set(CPACK_PACKAGE_CONTACT "Zorvik Online <games@zorvik.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arcade game: serve the guests of a busy night club")
set(CPACK_PACKAGE_DESCRIPTION
  "You are the bartender of a night club: fill your tray at the bar, serve the guests at\n\
their tables and start the music for the dancers before they lose their patience.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://www.zorvik.example/)
# The shared libraries the programs link (SDL2, SDL2_mixer, libsoxr, X11) become the
# package's dependencies.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time for the online functions; the game plays without it.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libcurl4")
if(ZORVIK_SERVER)
  include(${CMAKE_CURRENT_LIST_DIR}/ZorvikServerPackage.cmake)
endif()
include(CPack)
