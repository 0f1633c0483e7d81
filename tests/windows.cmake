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
# start costs seconds. The thunk alone, with the test in the host's place; the options
# dialog, built by Windows from the module's resource.
add_executable(windows_tests
  host/hostcallthunk_test.cpp
  resources/dialogtabstops_test.cpp
  ${PROJECT_SOURCE_DIR}/host/hostcallthunk.cpp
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

