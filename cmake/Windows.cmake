# The Windows build (cross-compiled with cmake/mingw-w64-x86_64.cmake; scripts/build-windows.sh):
# each program is one static .exe that needs only Windows' own DLLs, with its icon and version
# information built in.

# The C and C++ runtimes and winpthreads go into the programs, too; otherwise the programs
# still ask for libgcc_s_seh-1.dll, libstdc++-6.dll and libwinpthread-1.dll.
add_link_options(-static)
# Windows' own headers: no min() and max() macros, and the wide (UTF-16) functions by default.
add_compile_definitions(NOMINMAX UNICODE _UNICODE)

# qb_windows_program(TARGET DESCRIPTION): the icon and the version information of a program.
function(qb_windows_program target description)
  set(QB_RC_NAME ${target})
  set(QB_RC_DESCRIPTION "${description}")
  set(QB_RC_ICON "${PROJECT_SOURCE_DIR}/data/quillbrook4.ico")
  configure_file(${PROJECT_SOURCE_DIR}/data/windows-version.rc.in
                 ${PROJECT_BINARY_DIR}/${target}-version.rc @ONLY)
  target_sources(${target} PRIVATE ${PROJECT_BINARY_DIR}/${target}-version.rc)
endfunction()

# A test that needs something only Linux has is reported as skipped, with the reason.
function(qb_windows_skipped_test name reason)
  add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -E echo "${name} skipped on Windows: ${reason}")
  set_tests_properties(${name} PROPERTIES SKIP_REGULAR_EXPRESSION "skipped on Windows: ")
endfunction()

# After every target is defined (the tool's in its own folder): the programs' resources.
function(qb_windows_finish)
  # The editor is a windowed program: no console window opens beside it.
  set_target_properties(quillbrook4 PROPERTIES WIN32_EXECUTABLE ON)
  qb_windows_program(quillbrook4 "Quillbrook 4 - Einstellungen des Displays bearbeiten")
  qb_windows_program(quillbrook-eep "quillbrook-eep - Einstellungsdateien anzeigen, pruefen, vergleichen")
  # A static Qt links only the default platform (windows) into a program; the test programs and
  # anything else that uses the widgets without a screen need the offscreen one, too.
  set(offscreen_users)
  if(QB_BUILD_TESTS)
    get_property(offscreen_users DIRECTORY ${PROJECT_SOURCE_DIR}/tests PROPERTY BUILDSYSTEM_TARGETS)
  endif()
  get_target_property(eep_libraries quillbrook-eep LINK_LIBRARIES)
  if(quillbrook IN_LIST eep_libraries)
    list(APPEND offscreen_users quillbrook-eep)
  endif()
  foreach(target IN LISTS offscreen_users)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      qt_import_plugins(${target} INCLUDE Qt6::QOffscreenIntegrationPlugin)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL qb_windows_finish)

# Programs without debug information (the release archive); the version for its name.
add_link_options($<$<CONFIG:Release>:-s>)
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/version.txt CONTENT "${PROJECT_VERSION}")

# The editor in a real window under Wine, in a virtual X server (the tests' CTest run). A third
# argument, an image file, is handed to the program as a double click in Explorer would hand it
# (pictured as windows-image.png): a second check with an image goes here once the program takes
# a file argument.
function(qb_windows_window_check)
  if(TARGET quillbrook4 AND QB_BUILD_TESTS)
    add_test(NAME windows_window_check
             COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/windows/window-check.sh
                     $<TARGET_FILE:quillbrook4> ${PROJECT_BINARY_DIR}/screenshots)
    set_tests_properties(windows_window_check PROPERTIES TIMEOUT 300)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL qb_windows_window_check)
