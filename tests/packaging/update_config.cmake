# The configure-time rules of a release build, and the Info.json they go into:
#   cmake -P update_config.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/ServiceUrl.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/InfoJson.cmake)

# One check in a child cmake, so that a refusal (FATAL_ERROR) is an outcome to look at.
if(DEFINED CHECK)
  cmake_language(CALL ${CHECK} "${VALUE}")
  return()
endif()

set(self ${CMAKE_CURRENT_LIST_FILE})
set(failures 0)

function(expect check value outcome)
  execute_process(COMMAND ${CMAKE_COMMAND} -DCHECK=${check} "-DVALUE=${value}" -P ${self}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(outcome STREQUAL "accepted" AND rc EQUAL 0)
    return()
  endif()
  if(outcome STREQUAL "refused" AND NOT rc EQUAL 0 AND err MATCHES "is[ \n]+refused")
    return()
  endif()
  message(SEND_ERROR "${check}('${value}'): expected ${outcome}, got exit code ${rc}\n${err}")
endfunction()

# The feed: https anywhere, plain http only to this machine, or nothing at all.
foreach(url IN ITEMS
    ""
    "https://updates.example.com/tiklo"
    "https://updates.example.com:8443/tiklo/feed/"
    "http://127.0.0.1:8765"
    "http://127.1.2.3/feed/"
    "http://localhost:8765/"
    "http://[::1]:8765/releases")
  expect(tiklo_check_update_url "${url}" accepted)
endforeach()
foreach(url IN ITEMS
    "http://updates.example.com/tiklo"
    "http://192.168.1.20:8765/"
    "http://localhost.example.com/"
    "http://127.0.0.1.example.com/"
    "http://127.0.0.1@updates.example.com/"
    "ftp://updates.example.com/"
    "updates.example.com/tiklo"
    "https://"
    "https:///tiklo"
    "https://updates.example.com/tiklo feed/"
    " https://updates.example.com/tiklo")
  expect(tiklo_check_update_url "${url}" refused)
endforeach()

# The key: what `sign-release keygen` prints, standard Base64 of 32 bytes.
foreach(key IN ITEMS
    ""
    "xqRZDhofVsL7gSsdbYuyC2Ki1MBzgFqhKL32w+MZ0yg="
    "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA="
    "//////////////////////////////////////////8=")
  expect(tiklo_check_update_key "${key}" accepted)
endforeach()
foreach(key IN ITEMS
    "xqRZDhofVsL7gSsdbYuyC2Ki1MBzgFqhKL32w+MZ0yg"     # no padding
    "xqRZDhofVsL7gSsdbYuyC2Ki1MBzgFqhKL32w+MZ0y=="    # 31 bytes
    "xqRZDhofVsL7gSsdbYuyC2Ki1MBzgFqhKL32w+MZ0yg=="   # 45 characters
    "xqRZDhofVsL7gSsdbYuyC2Ki1MBzgFqhKL32w+MZ0yh="    # bits beyond the 32 bytes
    "xqRZDhofVsL7gSsdbYuyC2Ki1MBzgFqhKL32w-MZ0yg="    # URL-safe alphabet
    "xqRZDhofVsL7gSsdbYuyC2Ki1MBzgFqhKL32w MZ0yg="
    "wFY+sVLJFFW3l9UBkkKmdmtI0uMKFw5mjYezaxnifLvGpFkOGh9WwvuBKx1ti7ILYqLUwHOAWqEovfbD4xnTKA==")  # a secret key
  expect(tiklo_check_update_key "${key}" refused)
endforeach()

# The build number: compared as a whole number by the app.
foreach(build IN ITEMS "1" "42" "2147483647")
  expect(tiklo_check_build_number "${build}" accepted)
endforeach()
foreach(build IN ITEMS "" "0" "-1" "+1" "07" "12a" "1.5" "2147483648" "99999999999")
  expect(tiklo_check_build_number "${build}" refused)
endforeach()

# Info.json: every value a JSON string, whatever characters it holds.
set(info ${CMAKE_CURRENT_BINARY_DIR}/update_config/Info.json)
file(REMOVE ${info})
set(tricky_url [[https://updates.example.com/a"b\c/{"x":1}/@TIKLO_INFO_VERSION@/]])
tiklo_write_info_json(${info} "app.tiklo.Tiklo" "0.2.0" "17" "${tricky_url}"
                      "xqRZDhofVsL7gSsdbYuyC2Ki1MBzgFqhKL32w+MZ0yg=")
file(READ ${info} json)
string(JSON members ERROR_VARIABLE error LENGTH "${json}")
if(error)
  message(FATAL_ERROR "Info.json does not parse: ${error}\n${json}")
endif()
if(NOT members EQUAL 5)
  message(SEND_ERROR "Info.json has ${members} members, expected 5:\n${json}")
endif()
function(expect_info key expected)
  string(JSON type TYPE "${json}" ${key})
  string(JSON got GET "${json}" ${key})
  if(NOT type STREQUAL "STRING" OR NOT got STREQUAL expected)
    message(SEND_ERROR "Info.json ${key}: got ${type} '${got}', expected the string '${expected}'")
  endif()
endfunction()
expect_info(CFBundleIdentifier "app.tiklo.Tiklo")
expect_info(CFBundleShortVersionString "0.2.0")
expect_info(CFBundleVersion "17")
expect_info(TikloUpdateURL "${tricky_url}")
expect_info(TikloUpdatePublicKey "xqRZDhofVsL7gSsdbYuyC2Ki1MBzgFqhKL32w+MZ0yg=")
message(STATUS "update_config: all cases checked")
