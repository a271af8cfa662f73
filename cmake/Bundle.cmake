# The relocatable bundle, the form in which Tiklo updates itself:
#   cmake --build <build> --target bundle
# writes <build>/Tiklo.app/ (bin/tiklo, Info.json, the launcher entry, icons (the
# tray's symbolic ones among them, in share/ beside bin/, where the program looks),
# AppStream data and the pad's udev rule, as `cmake --install` lays them out) and
# <build>/Tiklo-<version>.zip holding Tiklo.app at its root: the file a release
# feed serves, signed with tools/sign-release.
include(${CMAKE_CURRENT_LIST_DIR}/InfoJson.cmake)

# Empty (the default) builds a bundle that never looks for updates.
set(TIKLO_UPDATE_URL "" CACHE STRING "Release feed folder the bundle updates from; empty: no updates")
set(TIKLO_UPDATE_PUBLIC_KEY "" CACHE STRING
    "The publisher's Ed25519 public key (Base64, from sign-release keygen); empty: no updates")
tiklo_check_update_url("${TIKLO_UPDATE_URL}")
tiklo_check_update_key("${TIKLO_UPDATE_PUBLIC_KEY}")
tiklo_check_build_number("${TIKLO_BUILD_NUMBER}")

# Not beside any bin/ of the build tree, so a plain build never takes itself for a bundle.
set(TIKLO_INFO_JSON ${CMAKE_BINARY_DIR}/bundle/Info.json)
tiklo_write_info_json(${TIKLO_INFO_JSON} "${TIKLO_APP_ID}" "${PROJECT_VERSION}"
                      "${TIKLO_BUILD_NUMBER}" "${TIKLO_UPDATE_URL}" "${TIKLO_UPDATE_PUBLIC_KEY}")

set(TIKLO_BUNDLE_ZIP Tiklo-${PROJECT_VERSION}.zip)
# Made afresh every time, so nothing of an earlier bundle survives into the zip.
# The zip keeps the Unix modes, bin/tiklo's execute bit among them.
add_custom_target(bundle
  COMMAND ${CMAKE_COMMAND} -E rm -rf Tiklo.app ${TIKLO_BUNDLE_ZIP}
  COMMAND ${CMAKE_COMMAND} --install ${CMAKE_BINARY_DIR} --prefix ${CMAKE_BINARY_DIR}/Tiklo.app --strip
  COMMAND ${CMAKE_COMMAND} -E copy ${TIKLO_INFO_JSON} Tiklo.app/Info.json
  COMMAND ${CMAKE_COMMAND} -E tar cf ${TIKLO_BUNDLE_ZIP} --format=zip Tiklo.app
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  COMMENT "Bundling Tiklo.app and ${TIKLO_BUNDLE_ZIP}"
  VERBATIM)
add_dependencies(bundle tiklo)
