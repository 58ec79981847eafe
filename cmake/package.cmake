# Installed for every user under the prefix (/usr), as the Debian package does: the program,
# its modules and its icon file together in lib/varnok (it finds them beside itself), and
# bin/varnok a link to it. lib/varnok cannot be written by users, so the program keeps each
# user's settings and profiles in their configuration folder.
set(app_dir lib/varnok)
set(app_id io.github.varnok.Varnok)
set(pkg_dir ${CMAKE_CURRENT_BINARY_DIR}/package)
file(MAKE_DIRECTORY ${pkg_dir})

install(TARGETS varnok RUNTIME DESTINATION ${app_dir})
install(TARGETS varnok_codecs varnok_matcher LIBRARY DESTINATION ${app_dir}
  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(FILES ${PROJECT_SOURCE_DIR}/assets/tamsel.ico DESTINATION ${app_dir})
file(CREATE_LINK ../${app_dir}/varnok ${pkg_dir}/varnok SYMBOLIC)
install(FILES ${pkg_dir}/varnok DESTINATION bin)

install(FILES ${PROJECT_SOURCE_DIR}/packaging/${app_id}.desktop DESTINATION share/applications)
foreach(size 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/assets/varnok-${size}.png
    DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME ${app_id}.png)
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/packaging/${app_id}.metainfo.xml.in
  ${pkg_dir}/${app_id}.metainfo.xml @ONLY)
install(FILES ${pkg_dir}/${app_id}.metainfo.xml DESTINATION share/metainfo)

# The manual page and the changelog compressed as Debian wants them (no name or time in
# the gzip header, so that two builds give the same bytes).
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog ${pkg_dir}/changelog @ONLY)
add_custom_command(OUTPUT ${pkg_dir}/varnok.1.gz ${pkg_dir}/changelog.gz
  COMMAND gzip -9nkf ${pkg_dir}/changelog
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_BINARY_DIR}/varnok.1 ${pkg_dir}/varnok.1
  COMMAND gzip -9nf ${pkg_dir}/varnok.1
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/varnok.1 ${pkg_dir}/changelog)
add_custom_target(varnok_package_docs ALL DEPENDS ${pkg_dir}/varnok.1.gz ${pkg_dir}/changelog.gz)
install(FILES ${pkg_dir}/varnok.1.gz DESTINATION share/man/man1)
install(FILES ${pkg_dir}/changelog.gz ${PROJECT_SOURCE_DIR}/packaging/copyright
  DESTINATION share/doc/varnok)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME varnok)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT "The Varnok developers <varnok@users.noreply.github.com>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://github.com/varnok/varnok)
# CPack indents the lines after the first itself.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "make the computer click by itself
Varnok clicks the mouse at an interval, with a chosen button, single, double
or in bursts, at the pointer or at a fixed point, gated by a pixel's colour or
by an image found on the screen. It records mouse presses as macros and plays
them back, keeps profiles, runs inside a daily time window and answers global
hotkeys and its own command line.")
# Dependencies from the libraries the program and its modules link (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's Wayland platform plugin, for Wayland sessions.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-wayland)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# lintian's one warning, kept: maintscript-calls-ldconfig. CPack writes a postinst and a
# postrm that call ldconfig for any shared object under /usr/lib; ours are the program's
# private modules, loaded by path, so the call is needless but harmless, and CPack has no
# switch for it.
include(CPack)
