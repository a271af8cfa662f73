set(TIKLO_DEFAULT_SERVICE_URL "https://app.timebutler.com/api/v2")

# Refuses, at configure time, a service address that is not absolute or that
# would send the token over plain http to anything but this machine.
function(tiklo_check_service_url url)
  if(url MATCHES "^https://[^/:]+(:[0-9]+)?(/.*)?$")
    return()
  endif()
  if(url MATCHES "^http://(127\\.[0-9]+\\.[0-9]+\\.[0-9]+|localhost|\\[::1\\])(:[0-9]+)?(/.*)?$")
    return()
  endif()
  message(FATAL_ERROR "TIKLO_SERVICE_URL='${url}' is refused: use an absolute https:// address "
                      "(plain http only for 127.0.0.0/8, localhost or [::1]).")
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
