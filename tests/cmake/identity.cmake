# The build identity follows the service address: cmake -P identity.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/ServiceUrl.cmake)

function(expect url id folder)
  tiklo_identity("${url}" got_id got_folder)
  if(NOT got_id STREQUAL id OR NOT got_folder STREQUAL folder)
    message(FATAL_ERROR "${url}: got ${got_id} ${got_folder}, expected ${id} ${folder}")
  endif()
endfunction()

expect("https://app.timebutler.com/api/v2" "app.tiklo.Tiklo" "tiklo")
expect("http://127.0.0.1:47800/api/v2" "app.tiklo.Tiklo.Devel" "tiklo-devel")
expect("https://staging.example.com/api/v2" "app.tiklo.Tiklo.Devel" "tiklo-devel")
# Not the same address, so not the real identity.
expect("https://app.timebutler.com/api/v2/" "app.tiklo.Tiklo.Devel" "tiklo-devel")
expect("https://app.timebutler.com/api/v3" "app.tiklo.Tiklo.Devel" "tiklo-devel")
message(STATUS "identity: all cases pass")
