set(TIKLO_DEFAULT_SERVICE_URL "https://app.timebutler.com/api/v2")

# Refuses, at configure time, a service address that is not absolute or that
# would send the token over plain http to anything but this machine.
function(tiklo_check_service_url url)
  _tiklo_url_allowed("${url}" allowed)
  if(NOT allowed)
    message(FATAL_ERROR "TIKLO_SERVICE_URL='${url}' is refused: use an absolute https:// address "
                        "(plain http only for 127.0.0.0/8, localhost or [::1]).")
  endif()
endfunction()

# The release feed follows the same rule: a feed over plain http to another machine
# could be swapped for an older, still validly signed release. Empty means no
# updates. Whitespace is refused as well, since it never belongs in the address.
function(tiklo_check_update_url url)
  if(url STREQUAL "")
    return()
  endif()
  _tiklo_url_allowed("${url}" allowed)
  if(NOT allowed OR url MATCHES "[ \t\r\n]")
    message(FATAL_ERROR "TIKLO_UPDATE_URL='${url}' is refused: use an absolute https:// address "
                        "of the release feed folder (plain http only for 127.0.0.0/8, localhost "
                        "or [::1]), or leave it empty for a build without updates.")
  endif()
endfunction()

# The publisher's Ed25519 public key as `sign-release keygen` prints it: standard
# Base64 of 32 bytes, so 43 characters and one "=", the last character carrying
# two zero bits. Empty means no updates.
function(tiklo_check_update_key key)
  if(key STREQUAL "")
    return()
  endif()
  string(LENGTH "${key}" length)
  if(NOT length EQUAL 44 OR NOT key MATCHES "^[A-Za-z0-9+/]+[AEIMQUYcgkosw048]=$")
    message(FATAL_ERROR "TIKLO_UPDATE_PUBLIC_KEY='${key}' is refused: it must be the 44-character "
                        "Base64 public key that `sign-release keygen` prints, or empty for a build "
                        "without updates.")
  endif()
endfunction()

function(_tiklo_url_allowed url out)
  if(url MATCHES "^https://[^/:]+(:[0-9]+)?(/.*)?$"
     OR url MATCHES "^http://(127\\.[0-9]+\\.[0-9]+\\.[0-9]+|localhost|\\[::1\\])(:[0-9]+)?(/.*)?$")
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# The app id and options folder of a build against `url`: the real ones for the
# real service, the development ones for any other.
function(tiklo_identity url out_id out_folder)
  if(url STREQUAL TIKLO_DEFAULT_SERVICE_URL)
    set(${out_id} "app.tiklo.Tiklo" PARENT_SCOPE)
    set(${out_folder} "tiklo" PARENT_SCOPE)
  else()
    set(${out_id} "app.tiklo.Tiklo.Devel" PARENT_SCOPE)
    set(${out_folder} "tiklo-devel" PARENT_SCOPE)
  endif()
endfunction()
