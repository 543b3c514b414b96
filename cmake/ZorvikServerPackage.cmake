# The server's own Debian package beside the game's: zorvik-server holds the program, its
# systemd service and its manual. Its files are a component of their own that a plain
# `cmake --install` leaves out (`cmake --install BUILD --component server` installs it), so
# that the game's package and the game's install stay alike.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Unspecified server)
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_NAME zorvik)
set(CPACK_DEBIAN_SERVER_PACKAGE_NAME zorvik-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
set(CPACK_DEBIAN_SERVER_PACKAGE_SUGGESTS "postgresql")
set(CPACK_COMPONENT_SERVER_DESCRIPTION
  "score and web server of the Zorvik arcade game\n\
Takes the game's score reports, keeps the high-score lists and serves the member pages, on\n\
SQLite or PostgreSQL; runs as a hardened systemd service.")
