# Builds the bundle target in the build tree and checks what a release feed would
# serve: cmake -DBUILD_DIR=... -DAPP_ID=... -DVERSION=... -DBUILD_NUMBER=...
#   -DUPDATE_URL=... -DUPDATE_KEY=... -P bundle.cmake
cmake_minimum_required(VERSION 3.25)
set(app ${BUILD_DIR}/Tiklo.app)
set(zip ${BUILD_DIR}/Tiklo-${VERSION}.zip)

# Left over from an earlier bundle: must not survive the next one.
file(MAKE_DIRECTORY ${app}/stale)
file(WRITE ${app}/stale/leftover.txt "from an earlier bundle\n")

execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target bundle
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "building the bundle failed (${rc}):\n${out}")
endif()

# Exactly these files: the program and what the desktop needs, no tests, no tools.
set(expected
  Info.json
  bin/tiklo
  lib/udev/rules.d/70-tiklo-kd7.rules
  share/applications/${APP_ID}.desktop
  share/icons/hicolor/128x128/apps/app.tiklo.Tiklo.png
  share/icons/hicolor/48x48/apps/app.tiklo.Tiklo.png
  share/icons/hicolor/scalable/apps/app.tiklo.Tiklo.svg
  share/metainfo/${APP_ID}.metainfo.xml)
# The tray's symbolic icons, one per state, named after the build's identity.
foreach(state IN ITEMS idle running overtime paused waiting attention)
  list(APPEND expected share/icons/hicolor/symbolic/apps/${APP_ID}-${state}-symbolic.svg)
endforeach()
list(SORT expected)
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${app} ${app}/*)
list(SORT files)
if(NOT files STREQUAL expected)
  string(REPLACE ";" "\n  " files "${files}")
  string(REPLACE ";" "\n  " expected "${expected}")
  message(FATAL_ERROR "Tiklo.app holds\n  ${files}\nexpected\n  ${expected}")
endif()

# The program runs from its bundle and is the version the bundle says.
execute_process(COMMAND ${app}/bin/tiklo --version RESULT_VARIABLE rc OUTPUT_VARIABLE out
                ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "${VERSION}")
  message(FATAL_ERROR "Tiklo.app/bin/tiklo --version: exit code ${rc}, said '${out}' '${err}'")
endif()

# Info.json: one object of five strings, the build's own values.
file(READ ${app}/Info.json json)
string(JSON members ERROR_VARIABLE error LENGTH "${json}")
if(error OR NOT members EQUAL 5)
  message(FATAL_ERROR "Info.json is not an object of 5 members (${error}):\n${json}")
endif()
function(expect_info key expected)
  string(JSON type ERROR_VARIABLE error TYPE "${json}" ${key})
  string(JSON got ERROR_VARIABLE error GET "${json}" ${key})
  if(NOT type STREQUAL "STRING" OR NOT got STREQUAL expected)
    message(SEND_ERROR "Info.json ${key}: got ${type} '${got}', expected the string '${expected}'")
  endif()
endfunction()
expect_info(CFBundleIdentifier "${APP_ID}")
expect_info(CFBundleShortVersionString "${VERSION}")
expect_info(CFBundleVersion "${BUILD_NUMBER}")
expect_info(TikloUpdateURL "${UPDATE_URL}")
expect_info(TikloUpdatePublicKey "${UPDATE_KEY}")

# The zip: Tiklo.app at its root with the same files, bin/tiklo executable.
# zipinfo reads the archive on its own, not through the library that wrote it.
execute_process(COMMAND zipinfo ${zip} RESULT_VARIABLE rc OUTPUT_VARIABLE listing
                ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "zipinfo ${zip}: ${rc} ${err}")
endif()
if(NOT listing MATCHES "\n-rwxr-xr-x [^\n]* unx [^\n]* Tiklo\\.app/bin/tiklo\n")
  message(SEND_ERROR "the zip does not hold an executable Tiklo.app/bin/tiklo:\n${listing}")
endif()
execute_process(COMMAND zipinfo -1 ${zip} OUTPUT_VARIABLE names)
string(REGEX REPLACE "\n$" "" names "${names}")
string(REPLACE "\n" ";" names "${names}")
set(zipped)
foreach(name IN LISTS names)
  if(NOT name MATCHES "^Tiklo\\.app/")
    message(SEND_ERROR "the zip holds ${name} outside Tiklo.app/")
  elseif(NOT name MATCHES "/$")
    string(REGEX REPLACE "^Tiklo\\.app/" "" name "${name}")
    list(APPEND zipped ${name})
  endif()
endforeach()
list(SORT zipped)
if(NOT zipped STREQUAL files)
  message(SEND_ERROR "the zip holds ${zipped}, the bundle ${files}")
endif()

message(STATUS "bundle: ${zip} checked")
