# The Windows build's tests run under Debian's Wine, in a prefix of their own that the
# wine_prefix test makes afresh and the wine_prefix_end test stops.
include(${PROJECT_SOURCE_DIR}/cmake/mingw_runtime.cmake)

set(wine_prefix ${CMAKE_BINARY_DIR}/wine-prefix)
set(dll_dirs ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS})
foreach(dll IN LISTS MINGW_RUNTIME_DLLS)
    get_filename_component(dir ${dll} DIRECTORY)
    file(REAL_PATH ${dir} dir)
    list(APPEND dll_dirs ${dir})
endforeach()
list(REMOVE_DUPLICATES dll_dirs)
list(JOIN dll_dirs : dll_path)

set(run_in_wine ${CMAKE_CURRENT_LIST_DIR}/run_in_wine.sh)
set(CMAKE_CROSSCOMPILING_EMULATOR bash ${run_in_wine} run ${wine_prefix} ${dll_path})
set(TEST_NAME_SUFFIX _windows)
set(TEST_TIMEOUT 900) # Wine starts each fake client far more slowly
set(TEST_PROPERTIES FIXTURES_REQUIRED wine)

add_test(NAME wine_prefix COMMAND bash ${run_in_wine} create ${wine_prefix} ${dll_path})
add_test(NAME wine_prefix_end COMMAND bash ${run_in_wine} end ${wine_prefix} ${dll_path})
set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wine TIMEOUT 300)
set_tests_properties(wine_prefix_end PROPERTIES FIXTURES_CLEANUP wine)

# What the Qt build recorded as compiled into each of its libraries.
set(qt_attributions ${QT6_INSTALL_PREFIX}/licenses/qt/attributions.json)

# The release (dev.sh release), with the ADB client's files, from two clones: the same
# bytes; then as users get it, with stand-ins for the client's files.
add_library(adb_dll_standin SHARED support/adb_dll_standin.cpp)
target_link_options(adb_dll_standin PRIVATE -static)
add_test(NAME reproducible_release
         COMMAND bash ${PROJECT_SOURCE_DIR}/tests/packaging/check_reproducible.sh release
                 ${PROJECT_SOURCE_DIR} $<TARGET_FILE:fake_adb> $<TARGET_FILE:adb_dll_standin>
                 ${PROJECT_VERSION} ${CMAKE_OBJDUMP} ${qt_attributions})
set_tests_properties(reproducible_release PROPERTIES TIMEOUT 1500)

# The ZIP as users get it, unzipped and started under Wine on a virtual display.
add_test(NAME windows_zip
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/check_zip.sh ${CMAKE_BINARY_DIR} ${PROJECT_VERSION}
                 $<TARGET_FILE:fake_adb> ${CMAKE_OBJDUMP} ${qt_attributions}
                 "${ADB_PLATFORM_TOOLS_DIR}")
set_tests_properties(windows_zip PROPERTIES TIMEOUT 300)

# What tools/qt_attributions.py credits each library with, on a small MinGW-w64 build.
add_test(NAME qt_attributions
         COMMAND bash ${PROJECT_SOURCE_DIR}/tests/packaging/check_qt_attributions.sh
                 ${PROJECT_SOURCE_DIR})

# Qt for Windows from a checkout, a cache and a build folder under Korean names with
# spaces: its configure step alone.
add_test(NAME windows_qt_korean_paths
         COMMAND bash ${PROJECT_SOURCE_DIR}/tests/packaging/check_qt_paths.sh ${PROJECT_SOURCE_DIR})
set_tests_properties(windows_qt_korean_paths PROPERTIES TIMEOUT 600)

# The installer as users run it, silently, under Wine; and over an earlier release on a
# computer where that release's ADB server runs.
add_test(NAME windows_installer
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/check_installer.sh fresh ${CMAKE_BINARY_DIR}
                 ${PROJECT_VERSION} $<TARGET_FILE:fake_adb>)
add_test(NAME windows_installer_upgrade
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/check_installer.sh upgrade ${PROJECT_SOURCE_DIR}
                 ${PROJECT_VERSION} $<TARGET_FILE:fake_adb> $<TARGET_FILE:adb_dll_standin>
                 ${CMAKE_BINARY_DIR})
# Only what it has checked: the folder by what it is, a record it can trust, a stopped
# run found wherever it was.
add_test(NAME windows_installer_folders
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/check_installer.sh folders ${CMAKE_BINARY_DIR}
                 ${PROJECT_VERSION} $<TARGET_FILE:fake_adb>)
# Whole after a run stopped at each of its marks.
add_test(NAME windows_installer_stopped
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/check_installer.sh stopped ${CMAKE_BINARY_DIR}
                 ${PROJECT_VERSION} $<TARGET_FILE:fake_adb>)
set_tests_properties(windows_installer_stopped PROPERTIES TIMEOUT 1500)
# Whole after a power cut at each step of an upgrade and an uninstall: what a next run
# relies on was written through to the disk before the step that needs it.
add_test(NAME windows_installer_power_cut
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/check_installer.sh power-cut ${CMAKE_BINARY_DIR}
                 ${PROJECT_VERSION} $<TARGET_FILE:fake_adb>)
set_tests_properties(windows_installer_power_cut PROPERTIES TIMEOUT 1500)
# As a plain user, for whom a read-only file is not one to write to; in the temporary
# folder that TMPDIR names.
add_test(NAME windows_installer_read_only
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/with_tmpdir.sh
                 bash ${CMAKE_CURRENT_LIST_DIR}/check_installer.sh read-only ${CMAKE_BINARY_DIR}
                 ${PROJECT_VERSION} $<TARGET_FILE:fake_adb>)
set_tests_properties(windows_installer windows_installer_upgrade windows_installer_read_only
                     windows_installer_folders PROPERTIES TIMEOUT 600)

# Signing, with a throwaway certificate, and the check of a signed release.
add_test(NAME windows_signing
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/check_signing.sh ${CMAKE_BINARY_DIR} ${PROJECT_VERSION}
                 $<TARGET_FILE:fake_adb> $<TARGET_FILE:adb_dll_standin>
                 ${QT6_INSTALL_PREFIX}/licenses)
set_tests_properties(windows_signing PROPERTIES TIMEOUT 600)

# The forge workflow, valid; its Windows job's artifact, made from this tree, unpacked into
# an empty folder and run under Wine in a prefix of its own: every Windows test above.
add_test(NAME windows_job
         COMMAND bash ${PROJECT_SOURCE_DIR}/tests/windows/check_windows_job.sh ${PROJECT_SOURCE_DIR}
                 ${CMAKE_BINARY_DIR} ${CMAKE_OBJDUMP})
set_tests_properties(windows_job PROPERTIES TIMEOUT 2400)
