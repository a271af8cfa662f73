# The bundle's Info.json: what the running bundle knows of itself (identity,
# version, build number) and where it looks for updates. Script-safe, so the
# tests in tests/cmake can call it with `cmake -P`.
set(TIKLO_INFO_JSON_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/../resources/Info.json.in)

# `value` as the inside of a JSON string literal.
function(tiklo_json_string out value)
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\"" "\\\"" value "${value}")
  string(REPLACE "\n" "\\n" value "${value}")
  string(REPLACE "\r" "\\r" value "${value}")
  string(REPLACE "\t" "\\t" value "${value}")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

# Refuses a build number the app cannot hold: it is compared as a whole number
# (int) with the feed's, and a release is offered only when the feed's is higher.
function(tiklo_check_build_number build)
  if(NOT build MATCHES "^[1-9][0-9]*$" OR build GREATER 2147483647)
    message(FATAL_ERROR "TIKLO_BUILD_NUMBER='${build}' is refused: use a whole number from 1 to "
                        "2147483647, higher for every release.")
  endif()
endfunction()

# Writes Info.json to `file`; every value is a JSON string.
function(tiklo_write_info_json file id version build url key)
  foreach(field IN ITEMS id version build url key)
    tiklo_json_string(escaped_${field} "${${field}}")
  endforeach()
  set(TIKLO_INFO_IDENTIFIER "${escaped_id}")
  set(TIKLO_INFO_VERSION "${escaped_version}")
  set(TIKLO_INFO_BUILD "${escaped_build}")
  set(TIKLO_INFO_UPDATE_URL "${escaped_url}")
  set(TIKLO_INFO_UPDATE_KEY "${escaped_key}")
  configure_file(${TIKLO_INFO_JSON_TEMPLATE} ${file} @ONLY)
endfunction()
