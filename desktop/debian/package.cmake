# The Debian package: `cpack -G DEB` in the build folder makes
# fragora_VERSION_ARCH.deb from the install rules, with the shared libraries'
# packages found by dpkg-shlibdeps and what the program runs or loads declared.

# Whoever builds the package maintains it: Debian's own tools take the builder's
# name and address from DEBFULLNAME and DEBEMAIL. Without them the package names a
# maintainer in the reserved .invalid domain, which no mail can reach, rather than
# an address that only looks real.
if(DEFINED ENV{DEBFULLNAME} AND DEFINED ENV{DEBEMAIL})
  set(maintainer "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
else()
  set(maintainer "Fragora local build <fragora@build.invalid>")
endif()
set(FRAGORA_PACKAGE_MAINTAINER "${maintainer}" CACHE STRING
  "The Debian package's maintainer, \"Name <address>\"")

set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/fragora)
set(staged ${CMAKE_BINARY_DIR}/share/doc/fragora)

# The font is a copy of DejaVu Serif, so its licence goes with it.
set(dejavu_copyright /usr/share/doc/fonts-dejavu-core/copyright)
if(EXISTS ${dejavu_copyright})
  file(READ ${dejavu_copyright} text)
  string(FIND "${text}" "Files: *\n" begin)
  string(FIND "${text}" "\n\nFiles: debian/*" end)
  math(EXPR begin "${begin} + 9")
  math(EXPR length "${end} - ${begin}")
  string(SUBSTRING "${text}" ${begin} ${length} FRAGORA_FONT_COPYRIGHT)
else()
  message(FATAL_ERROR "${dejavu_copyright} is missing: install fonts-dejavu-core")
endif()
configure_file(debian/copyright.in ${staged}/copyright @ONLY)

# The changelog of a package without a Debian revision is its own; dated on the
# release's day, so that a build is the same whenever it runs.
set(FRAGORA_RELEASE_DATE_RFC2822 "Tue, 15 Dec 2026 12:00:00 +0000")
configure_file(debian/changelog.in ${staged}/changelog @ONLY)
add_custom_command(OUTPUT ${staged}/changelog.gz
  COMMAND ${FRAGORA_GZIP} -9nkf ${staged}/changelog
  DEPENDS ${staged}/changelog)
add_custom_target(package_changelog ALL DEPENDS ${staged}/changelog.gz)
add_dependencies(installed_files package_changelog)
install(FILES ${staged}/copyright ${staged}/changelog.gz DESTINATION ${doc_dir})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME fragora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${FRAGORA_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded or started at run time, so no library link names them: the SQLite ODBC
# driver, the data source registration tool, and unixODBC's isql, with which the README
# opens the database by its data source.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsqliteodbc, odbcinst, unixodbc")
# The game runs under Wine; a clan's shared database is a PostgreSQL server.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "wine, odbc-postgresql")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Soldat kill statistics: weapon tables and top enemies
Fragora imports the kill logs that the 2D shooter Soldat writes for every
play session into a local database and shows, for a chosen killer, victim
and time range, a weapon table (kills, deaths, suicides, skill) and the top
enemies. It also lists and plays the game's demos and renames nicknames.
The command fragora-stats gives the same numbers as a table, CSV or JSON.")
include(CPack)
