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
  qb_windows_program(quillbrook-eep "quillbrook-eep - Einstellungsdateien anzeigen, pruefen, vergleichen, aendern")
  # A static Qt links only the default platform (windows) into a program; the test programs,
  # which use the widgets without a screen, need the offscreen one, too.
  set(offscreen_users)
  if(QB_BUILD_TESTS)
    get_property(test_targets DIRECTORY ${PROJECT_SOURCE_DIR}/tests PROPERTY BUILDSYSTEM_TARGETS)
    list(APPEND offscreen_users ${test_targets})
  endif()
  foreach(target IN LISTS offscreen_users)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      qt_import_plugins(${target} INCLUDE Qt6::QOffscreenIntegrationPlugin)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL qb_windows_finish)

# Resources are packed by the build machine's rcc, which would compress with zstd; Qt for Windows
# is built without zstd, so they are compressed with zlib.
set(CMAKE_AUTORCC_OPTIONS --no-zstd)

# Qt's German translation (Debian's qt6-translations-l10n, the same Qt version) goes into the
# programs: a single .exe has no translations folder beside it.
set(QB_QT_GERMAN /usr/share/qt6/translations/qtbase_de.qm)
if(NOT EXISTS ${QB_QT_GERMAN})
  message(FATAL_ERROR "${QB_QT_GERMAN} is missing: install qt6-translations-l10n (scripts/setup.sh)")
endif()
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/translations.qrc CONTENT
     "<RCC><qresource prefix=\"/translations\"><file alias=\"qtbase_de.qm\">${QB_QT_GERMAN}</file></qresource></RCC>\n")
function(qb_windows_translations)
  target_sources(quillbrook PRIVATE ${PROJECT_BINARY_DIR}/translations.qrc)
  target_compile_definitions(quillbrook PRIVATE QB_EMBEDDED_TRANSLATIONS)
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL qb_windows_translations)

# Programs without debug information (the release archive); the version for its name.
add_link_options($<$<CONFIG:Release>:-s>)
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/version.txt CONTENT "${PROJECT_VERSION}")

# The editor in a real window under Wine, in a virtual X server (the tests' CTest run): once as
# started from the menu, once with an image as its argument, as a double click in Explorer hands
# it (with LF line ends, so that the Save the check makes shows in the file).
function(qb_windows_window_check)
  if(TARGET quillbrook4 AND QB_BUILD_TESTS)
    add_test(NAME windows_window_check
             COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/windows/window-check.sh
                     $<TARGET_FILE:quillbrook4> ${PROJECT_BINARY_DIR}/screenshots)
    add_test(NAME windows_window_check_image
             COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/windows/window-check.sh
                     $<TARGET_FILE:quillbrook4> ${PROJECT_BINARY_DIR}/screenshots auto.eep)
    # Both use the same Wine prefix for their real window: one after the other.
    set_tests_properties(windows_window_check windows_window_check_image PROPERTIES TIMEOUT 300
                         RESOURCE_LOCK wine-window)
    # The editor's help, version and usage error, and the tool's code page, in a console.
    add_test(NAME windows_console_check
             COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/windows/console-check.sh $<TARGET_FILE:quillbrook4>
                     $<TARGET_FILE:quillbrook-eep> $<TARGET_FILE:console_run> ${PROJECT_VERSION})
    set_tests_properties(windows_console_check PROPERTIES TIMEOUT 300)
    # The installer (scripts/windows/make-msi.sh) installed, upgraded and removed silently in a
    # new Wine prefix, and an image opened in the editor through the .eep file type.
    add_test(NAME windows_msi_check
             COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/windows/msi-check.sh $<TARGET_FILE:quillbrook4>
                     $<TARGET_FILE:quillbrook-eep> ${PROJECT_VERSION}
                     ${PROJECT_BINARY_DIR}/screenshots)
    set_tests_properties(windows_msi_check PROPERTIES TIMEOUT 600)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL qb_windows_window_check)
