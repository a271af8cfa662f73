# Makes the Debian package with cpack in a folder of its own and checks it as apt
# would see it: cmake -DBUILD_DIR=... -DCPACK=... -DAPP_ID=... -DVERSION=...
#   -DOUT=... -P package.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
execute_process(COMMAND ${CPACK} -G DEB -B ${OUT} --config ${BUILD_DIR}/CPackConfig.cmake
                WORKING_DIRECTORY ${BUILD_DIR} RESULT_VARIABLE rc OUTPUT_VARIABLE out
                ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cpack failed (${rc}):\n${out}")
endif()
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE arch
                OUTPUT_STRIP_TRAILING_WHITESPACE)
set(deb ${OUT}/tiklo_${VERSION}-1_${arch}.deb)
if(NOT EXISTS ${deb})
  file(GLOB made ${OUT}/*.deb)
  message(FATAL_ERROR "no ${deb}; cpack made: ${made}\n${out}")
endif()

function(field name out)
  execute_process(COMMAND dpkg-deb -f ${deb} ${name} OUTPUT_VARIABLE value
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(${out} "${value}" PARENT_SCOPE)
endfunction()
function(expect_field name expected)
  field(${name} value)
  if(NOT value STREQUAL expected)
    message(SEND_ERROR "${name}: '${value}', expected '${expected}'")
  endif()
endfunction()
expect_field(Package tiklo)
expect_field(Version ${VERSION}-1)
expect_field(Architecture ${arch})
foreach(name IN ITEMS Maintainer Homepage Section Description)
  field(${name} value)
  if(value STREQUAL "")
    message(SEND_ERROR "the package has no ${name}")
  endif()
endforeach()

# Depends: the linked libraries (dpkg-shlibdeps) and what is loaded at run time.
field(Depends depends)
string(REPLACE ", " ";" depends_list "${depends}")
function(expect_in list_name package)
  foreach(entry IN LISTS ${list_name})
    # "name", "name (>= 1.0)" or one choice of "a | b"
    if(entry MATCHES "(^| )${package}( |$)")
      return()
    endif()
  endforeach()
  message(SEND_ERROR "${list_name} lacks ${package}: ${${list_name}}")
endfunction()
foreach(package IN ITEMS
    libqt6core6 libqt6gui6 libqt6quick6 libqt6keychain1 libc6
    qml6-module-qtquick qml6-module-qtquick-window qml6-module-qtquick-layouts
    qml6-module-qtquick-templates qml6-module-qtqml-workerscript libsecret-1-0
    qt6-wayland xwayland)
  expect_in(depends_list ${package})
endforeach()
field(Recommends recommends)
string(REPLACE ", " ";" recommends_list "${recommends}")
expect_in(recommends_list gnome-keyring)

# The files, under /usr; no Info.json, as a system install never updates itself.
execute_process(COMMAND dpkg-deb -c ${deb} OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "dpkg-deb -c ${deb} failed")
endif()
string(REGEX MATCHALL "\n-[^\n]*" lines "\n${listing}")
set(files)
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^\n[^ ]+ [^ ]+ +[0-9]+ [^ ]+ [^ ]+ \\./" "" path "${line}")
  list(APPEND files "${path}")
endforeach()
list(SORT files)
set(expected
  usr/bin/tiklo
  usr/lib/udev/rules.d/70-tiklo-kd7.rules
  usr/share/applications/${APP_ID}.desktop
  usr/share/icons/hicolor/128x128/apps/app.tiklo.Tiklo.png
  usr/share/icons/hicolor/48x48/apps/app.tiklo.Tiklo.png
  usr/share/icons/hicolor/scalable/apps/app.tiklo.Tiklo.svg
  usr/share/metainfo/${APP_ID}.metainfo.xml)
# The tray's symbolic icons, one per state, named after the build's identity.
foreach(state IN ITEMS idle running overtime paused waiting attention)
  list(APPEND expected usr/share/icons/hicolor/symbolic/apps/${APP_ID}-${state}-symbolic.svg)
endforeach()
list(SORT expected)
if(NOT files STREQUAL expected)
  string(REPLACE ";" "\n  " files "${files}")
  string(REPLACE ";" "\n  " expected "${expected}")
  message(SEND_ERROR "the package holds\n  ${files}\nexpected\n  ${expected}")
endif()
if(NOT listing MATCHES "(^|\n)-rwxr-xr-x [^\n]* \\./usr/bin/tiklo\n")
  message(SEND_ERROR "usr/bin/tiklo is not executable:\n${listing}")
endif()

# The udev rule applies at once: executable maintainer scripts.
execute_process(COMMAND dpkg-deb -I ${deb} OUTPUT_VARIABLE info)
foreach(script IN ITEMS postinst postrm)
  if(NOT info MATCHES "\\* +${script} ")
    message(SEND_ERROR "no executable ${script} in the package:\n${info}")
  endif()
endforeach()

# The unpacked tree as software centres read it: metadata, launcher and icon together.
execute_process(COMMAND dpkg-deb -x ${deb} ${OUT}/root RESULT_VARIABLE rc)
execute_process(COMMAND appstreamcli validate-tree --no-net ${OUT}/root
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(SEND_ERROR "appstreamcli validate-tree found problems:\n${out}")
endif()

file(REMOVE_RECURSE ${OUT})
message(STATUS "package: tiklo_${VERSION}-1_${arch}.deb checked")
