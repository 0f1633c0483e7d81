# Tests of the 32-bit Windows build, from the folders of what they test. They run under wine
# (scripts/windows/wine-run.sh), which scripts/windows/wine-setup.sh prepares once as the
# fixture "wine".

# GoogleTest from the system's source, built with the cross compiler.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

set(RASQET_WINE_RUN ${PROJECT_SOURCE_DIR}/scripts/windows/wine-run.sh)
add_test(NAME wine_setup COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/windows/wine-setup.sh)
set_tests_properties(wine_setup PROPERTIES FIXTURES_SETUP wine)

# rasqet_wine_test(target): one test that runs the whole executable under wine.
function(rasqet_wine_test target)
  add_test(NAME ${target} COMMAND bash ${RASQET_WINE_RUN} $<TARGET_FILE:${target}> ${ARGN})
  set_tests_properties(${target} PROPERTIES FIXTURES_REQUIRED wine)
endfunction()

# Everything that runs under wine is one executable: in an emulated machine each program
# start costs seconds. The module's thunk alone, with the test in the host's place; the
# options dialog, built by Windows from the module's resource; the host's thunk that checks
# each call of a module's routine.
add_executable(windows_tests
  host/hostcallthunk_test.cpp
  resources/dialogtabstops_test.cpp
  standin/cadhost/callcheckthunk_test.cpp
  ${PROJECT_SOURCE_DIR}/host/hostcallthunk.cpp
  ${PROJECT_SOURCE_DIR}/standin/cadhost/callcheckthunk.cpp
)
target_include_directories(windows_tests PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_definitions(windows_tests PRIVATE RASQET_DLL="Z:$<TARGET_FILE:rasqet>")
target_link_libraries(windows_tests PRIVATE gtest_main user32)
add_dependencies(windows_tests rasqet)
rasqet_warnings(windows_tests)
rasqet_wine_test(windows_tests)

# rasqet-encode's table of settings in one process (scripts/check-build-bytes.sh wine).
add_executable(encode_batch tools/encode_batch.cpp)
target_include_directories(encode_batch PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(encode_batch PRIVATE rasqet_tools)
rasqet_warnings(encode_batch)

# The module's import table, read with objdump (no wine needed).
add_test(NAME rasqet_dll_imports
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/host/check_dll_imports.sh ${CMAKE_OBJDUMP}
          $<TARGET_FILE:rasqet> ${PROJECT_SOURCE_DIR}/host/cadhost.def)


# Another plug-in that brought MinGW's shared libgcc_s_dw2-1.dll (and the libwinpthread-1.dll
# it needs) into the host's process before rasqet.dll was loaded: a proxy module that loads
# both from its own folder, then rasqet.dll (host/sharedlibgcc/).
add_library(sharedlibgcc_proxy SHARED host/sharedlibgcc/proxymodule.cpp)
set_target_properties(sharedlibgcc_proxy PROPERTIES PREFIX "" OUTPUT_NAME sharedlibgcc-proxy
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/sharedlibgcc)
target_compile_definitions(sharedlibgcc_proxy PRIVATE RASQET_DLL="Z:$<TARGET_FILE:rasqet>")
add_dependencies(sharedlibgcc_proxy rasqet)
rasqet_warnings(sharedlibgcc_proxy)
foreach(runtime libgcc_s_dw2-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime}
    OUTPUT_VARIABLE runtimePath OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${runtimePath}" OR NOT EXISTS "${runtimePath}")
    message(FATAL_ERROR "${runtime} not found beside the compiler (${runtimePath})")
  endif()
  add_custom_command(TARGET sharedlibgcc_proxy POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${runtimePath} $<TARGET_FILE_DIR:sharedlibgcc_proxy>)
endforeach()
# Every failed save, thrown and caught inside the module, with and without that plug-in.
add_test(NAME host_error_paths_shared_libgcc
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/host/sharedlibgcc/check_error_paths.sh
          $<TARGET_FILE:cadhost> $<TARGET_FILE:rasqet> $<TARGET_FILE:sharedlibgcc_proxy>)
set_tests_properties(host_error_paths_shared_libgcc PROPERTIES FIXTURES_REQUIRED wine)

# The module ships stripped, its debug information in the file its debug link names.
add_test(NAME rasqet_dll_debuglink
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/host/check_dll_debuglink.sh ${CMAKE_OBJDUMP}
          ${CMAKE_OBJCOPY} $<TARGET_FILE:rasqet>)

# A module whose routines break the stdcall convention on purpose, one of each kind the host
# calls, against cadhost.exe's check of every call (standin/cadhost/routinecall.h).
add_library(conventionmodule SHARED standin/cadhost/callingconvention/conventionmodule.cpp
  standin/cadhost/callingconvention/conventionmodule.rc)
set_target_properties(conventionmodule PROPERTIES PREFIX "")
target_include_directories(conventionmodule PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(conventionmodule PRIVATE ${PROJECT_BINARY_DIR}/host/libcadhost.a)
add_dependencies(conventionmodule cadhost_implib)
rasqet_warnings(conventionmodule)
add_test(NAME standin_cadhost_calling_convention
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/standin/cadhost/callingconvention/check_calling_convention.sh
          $<TARGET_FILE:cadhost> $<TARGET_FILE:conventionmodule>)
set_tests_properties(standin_cadhost_calling_convention PROPERTIES FIXTURES_REQUIRED wine)
