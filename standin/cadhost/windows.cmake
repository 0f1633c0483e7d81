# cadhost.exe: the stand-in host built for Windows, with the real GDI, dialog manager and
# loader. It exports the host operations under the exact names the module imports
# (host/cadhost.def) and the two optional entry points.

# The host's export list, made from host/cadhost.def so that the names live in one place:
# each line "module name == host name" becomes "host name = routine". The eight operations
# with @0 names are plain cdecl routines here (see host/hostcallatzero.h).
file(STRINGS ${PROJECT_SOURCE_DIR}/host/cadhost.def importLines REGEX " == ")
set(exports "EXPORTS\n")
foreach(line IN LISTS importLines)
  string(REGEX MATCH "^([^ ]+) == ([^ ]+)$" ignored "${line}")
  set(routine ${CMAKE_MATCH_1})
  set(exportName ${CMAKE_MATCH_2})
  if(routine MATCHES "^(.*)AtZero@0$")
    set(routine ${CMAKE_MATCH_1})
  endif()
  string(APPEND exports "${exportName} = ${routine}\n")
endforeach()
string(APPEND exports "_GetSysVAdr@4 = HostGetSysVAdr@4\n_GetPalAdr@0 = HostGetPalAdr@0\n")
set(cadhostExports ${CMAKE_CURRENT_BINARY_DIR}/cadhost-exports.def)
file(CONFIGURE OUTPUT ${cadhostExports} CONTENT "${exports}")

# The host's code once, linked twice: cadhost.exe, a 32-bit process of 2 GB as most hosts are,
# and cadhost-laa.exe, large-address-aware (4 GB under a 64-bit system), as some hosts are.
add_library(cadhost_objects OBJECT ${rasqet_host_sources} hostplatform_windows.cpp
  callcheckthunk.cpp)
target_compile_definitions(cadhost_objects PRIVATE RASQET_HOST_DEFINES_OPERATIONS
  RASQET_RESOURCE_SCRIPT="${PROJECT_SOURCE_DIR}/resources/rasqet.rc"
  RASQET_MODULE_BUILD_PATH="$<TARGET_FILE:rasqet>")
target_link_libraries(cadhost_objects PRIVATE rasqet_cadhost_parts rasqet_dxf rasqet_drawing)
rasqet_warnings(cadhost_objects)

foreach(host cadhost cadhost-laa)
  add_executable(${host} $<TARGET_OBJECTS:cadhost_objects>)
  target_link_libraries(${host} PRIVATE rasqet_cadhost_parts rasqet_dxf rasqet_drawing gdi32
    user32)
  target_link_options(${host} PRIVATE ${cadhostExports})
  set_property(TARGET ${host} APPEND PROPERTY LINK_DEPENDS ${cadhostExports})
endforeach()
target_link_options(cadhost-laa PRIVATE -Wl,--large-address-aware)
