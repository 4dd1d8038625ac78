# cmake --install lays the game out as a desktop game (prefix/bin, prefix/share/korvath, the
# launcher entry, icons, AppStream metadata, man pages); CPack makes a .deb of that tree
# (scripts/make-deb.sh). An installed korvath finds its designer data at ../share/korvath.
include(GNUInstallDirs)

set(KORVATH_WEBSITE "https://korvath.example" CACHE STRING "The game's web site (AppStream homepage and screenshots)")
set(KORVATH_APP_ID "org.korvath.Korvath")

set(pkg ${CMAKE_SOURCE_DIR}/packaging)
set(gen ${CMAKE_BINARY_DIR}/packaging)
configure_file(${pkg}/${KORVATH_APP_ID}.metainfo.xml.in ${gen}/${KORVATH_APP_ID}.metainfo.xml @ONLY)
configure_file(${pkg}/korvath.6 ${gen}/korvath.6 @ONLY)
configure_file(${pkg}/korvath-profile.6 ${gen}/korvath-profile.6 @ONLY)

install(TARGETS korvath korvath-profile RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/content/data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/korvath)
install(FILES ${pkg}/${KORVATH_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${gen}/${KORVATH_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${pkg}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${gen}/korvath.6 ${gen}/korvath-profile.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvath)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "landscape stunt-driving game")
set(CPACK_PACKAGE_DESCRIPTION "Drive over ramps and through checkpoints against a clock that pays one to three stars:
free drive, a career of numbered levels and a mega-ramp series, with vehicles,
upgrades and environments to buy.")
set(CPACK_PACKAGE_CONTACT "The Korvath developers <team@korvath.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The runtime libraries the programs link, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The UI font is read from the system's fonts; SDL loads the GL library at run time.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libgl1")
include(CPack)
