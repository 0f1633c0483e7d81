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

add_executable(cadhost ${rasqet_host_sources} hostplatform_windows.cpp callcheckthunk.cpp)
target_compile_definitions(cadhost PRIVATE RASQET_HOST_DEFINES_OPERATIONS
  RASQET_RESOURCE_SCRIPT="${PROJECT_SOURCE_DIR}/resources/rasqet.rc"
  RASQET_MODULE_BUILD_PATH="$<TARGET_FILE:rasqet>")
target_link_libraries(cadhost PRIVATE rasqet_cadhost_parts rasqet_dxf rasqet_drawing gdi32 user32)
target_link_options(cadhost PRIVATE ${cadhostExports})
set_property(TARGET cadhost APPEND PROPERTY LINK_DEPENDS ${cadhostExports})
rasqet_warnings(cadhost)
