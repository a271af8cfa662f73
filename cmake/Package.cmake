# What an install holds beyond the program, its launcher entry (src/) and the pad's
# udev rule (src/pad/): the AppStream metadata and the icons. Then the Debian
# package of the whole install, made by CPack in the build folder:
#   cpack -G DEB        (or: cmake --build <build> --target package)
# A system install has no Info.json, so it never updates itself; apt updates it.
set(TIKLO_HOMEPAGE "https://tiklo.app" CACHE STRING "Home page in the package and AppStream data")
set(TIKLO_PACKAGE_MAINTAINER "Tiklo maintainers <maintainers@tiklo.app>" CACHE STRING
    "Maintainer of the Debian package, \"Name <address>\"")
set(TIKLO_DEVELOPER_NAME "The Tiklo developers")

# Named after the app id, like the launcher entry it describes. The release date
# follows SOURCE_DATE_EPOCH where it is set, for a reproducible package.
string(TIMESTAMP TIKLO_RELEASE_DATE "%Y-%m-%d" UTC)
set(TIKLO_METAINFO ${CMAKE_BINARY_DIR}/packaging/${TIKLO_APP_ID}.metainfo.xml)
configure_file(${PROJECT_SOURCE_DIR}/resources/app.tiklo.Tiklo.metainfo.xml.in ${TIKLO_METAINFO} @ONLY)
install(FILES ${TIKLO_METAINFO} DESTINATION share/metainfo)

# The launcher entry names the icon app.tiklo.Tiklo in every build.
set(icons ${PROJECT_SOURCE_DIR}/resources/icons)
install(FILES ${icons}/app.tiklo.Tiklo.svg DESTINATION share/icons/hicolor/scalable/apps)
install(FILES ${icons}/app.tiklo.Tiklo-48.png
  DESTINATION share/icons/hicolor/48x48/apps RENAME app.tiklo.Tiklo.png)
install(FILES ${icons}/app.tiklo.Tiklo-128.png
  DESTINATION share/icons/hicolor/128x128/apps RENAME app.tiklo.Tiklo.png)

# The tray's symbolic icons, one per state, named after the identity of the build
# ("<app id>-running-symbolic"), so a development build never shadows the real one.
# They go where a program in bin/ finds them (TraySymbols::iconThemePath): into
# share/ of the install and the bundle, and beside src/ in the build tree, for
# the program run from there. Copied again whenever a source changes.
set(TIKLO_SYMBOLIC_STATES idle running overtime paused waiting attention)
set(TIKLO_SYMBOLIC_ICONS)
foreach(state IN LISTS TIKLO_SYMBOLIC_STATES)
  set(icon ${CMAKE_BINARY_DIR}/share/icons/hicolor/symbolic/apps/${TIKLO_APP_ID}-${state}-symbolic.svg)
  configure_file(${icons}/symbolic/${state}.svg ${icon} COPYONLY)
  list(APPEND TIKLO_SYMBOLIC_ICONS ${icon})
endforeach()
install(FILES ${TIKLO_SYMBOLIC_ICONS} DESTINATION share/icons/hicolor/symbolic/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tiklo)
set(CPACK_PACKAGE_VENDOR "Tiklo")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${TIKLO_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${TIKLO_HOMEPAGE}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "time clock for Timebutler in the desktop tray")
# Lines as the package shows them, each under 80 characters.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Tiklo starts, pauses, resumes and stops your Timebutler clock session from"
  "the tray, a floating timer, the launcher's actions, keys of your choice or a"
  "KD-7 pad, and keeps the running time in view. Your personal access token is"
  "kept in the desktop's secret store (Secret Service).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries it links come from dpkg-shlibdeps. What is loaded at run time is
# named here: the QML modules its views import, the Secret Service client library
# that QtKeychain opens only when it needs it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(TIKLO_RUNTIME_DEPENDS
  qml6-module-qtquick
  qml6-module-qtquick-window
  qml6-module-qtquick-layouts
  qml6-module-qtquick-templates
  qml6-module-qtqml-workerscript
  libsecret-1-0
  # In a Wayland session: Qt's Wayland platform where the compositor hosts the
  # floating timer, else Xwayland, where it stays above and in its place.
  qt6-wayland
  xwayland)
string(JOIN ", " CPACK_DEBIAN_PACKAGE_DEPENDS ${TIKLO_RUNTIME_DEPENDS})
# A Secret Service to keep the token in: Tiklo runs without one, but then asks for
# the token at every start.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring | kwalletmanager")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "gnome-shell-extension-appindicator")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  ${PROJECT_SOURCE_DIR}/resources/debian/postinst
  ${PROJECT_SOURCE_DIR}/resources/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
