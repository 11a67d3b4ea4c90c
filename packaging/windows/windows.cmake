# Windows: the ZIP of the program folder, which is the top of the installation. The
# executable carries its icon, version information and application manifest.

set(ICON_FILE "${PROJECT_SOURCE_DIR}/packaging/icon/playstore-recovery.ico")
set(MANIFEST_FILE "${CMAKE_CURRENT_BINARY_DIR}/playstore_recovery.manifest")
configure_file("${CMAKE_CURRENT_LIST_DIR}/playstore_recovery.manifest.in" "${MANIFEST_FILE}" @ONLY)
configure_file("${CMAKE_CURRENT_LIST_DIR}/playstore_recovery.rc.in" playstore_recovery.rc @ONLY)
# Source properties belong to a directory: the target's, so that a changed manifest or icon
# builds the executable again.
set_property(SOURCE "${CMAKE_CURRENT_BINARY_DIR}/playstore_recovery.rc"
             TARGET_DIRECTORY playstore_recovery APPEND PROPERTY
             OBJECT_DEPENDS "${MANIFEST_FILE}" "${ICON_FILE}")
target_sources(playstore_recovery PRIVATE "${CMAKE_CURRENT_BINARY_DIR}/playstore_recovery.rc")
if(MSVC)
    target_link_options(playstore_recovery PRIVATE /MANIFEST:NO) # the .rc holds the manifest
endif()
install(FILES "${USER_GUIDE}" DESTINATION "${PROGRAM_INSTALL_DIR}")

if(MINGW)
    # Exactly what the program loads beside it: the Qt libraries, the windows platform and
    # Windows style plugins, and the toolchain's runtime; all stripped.
    include("${PROJECT_SOURCE_DIR}/cmake/mingw_runtime.cmake")
    set(stripped_files)
    macro(install_stripped file folder name)
        install(FILES "${file}" DESTINATION "${PROGRAM_INSTALL_DIR}/${folder}")
        list(APPEND stripped_files "${folder}/${name}")
    endmacro()
    foreach(library IN ITEMS Core Gui Widgets)
        install_stripped($<TARGET_FILE:Qt6::${library}> . $<TARGET_FILE_NAME:Qt6::${library}>)
    endforeach()
    install_stripped($<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> platforms
                     $<TARGET_FILE_NAME:Qt6::QWindowsIntegrationPlugin>)
    install_stripped($<TARGET_FILE:Qt6::QWindowsVistaStylePlugin> styles
                     $<TARGET_FILE_NAME:Qt6::QWindowsVistaStylePlugin>)
    set(qt_files ${stripped_files})
    set(gcc_runtime_names) # the runtime DLLs but winpthreads, whose licence is its own
    foreach(library IN LISTS MINGW_RUNTIME_DLLS)
        get_filename_component(name "${library}" NAME)
        install_stripped("${library}" . "${name}")
        if(NOT name STREQUAL "libwinpthread-1.dll")
            list(APPEND gcc_runtime_names "${name}")
        endif()
    endforeach()

    # The licence texts and notices of everything in the folder (packaging/windows/
    # write_notices.py), from what tools/windows_qt.sh recorded beside Qt.
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    set(toolchain_licenses "${QT6_INSTALL_PREFIX}/licenses")
    if(NOT EXISTS "${toolchain_licenses}/qt/attributions.json")
        message(FATAL_ERROR "${QT6_INSTALL_PREFIX} is not a Qt built by tools/windows_qt.sh: "
                            "it has no record of its licences")
    endif()
    set(notices "${CMAKE_CURRENT_BINARY_DIR}/notices")
    set(notice_script "${CMAKE_CURRENT_LIST_DIR}/write_notices.py")
    set(platform_tools_option)
    if(ADB_PLATFORM_TOOLS_DIR)
        set(platform_tools_option --platform-tools "${ADB_PLATFORM_TOOLS_DIR}")
    endif()
    add_custom_command(OUTPUT "${notices}/NOTICE.txt"
        COMMAND Python3::Interpreter "${notice_script}" --out "${notices}"
                --license "${PROJECT_SOURCE_DIR}/LICENSE" --toolchain-licenses "${toolchain_licenses}"
                --version "${PROJECT_VERSION}" --commit-file "${SOURCE_COMMIT_FILE}" --qt ${qt_files}
                --gcc-runtime ${gcc_runtime_names} --winpthreads libwinpthread-1.dll
                ${platform_tools_option}
        DEPENDS "${notice_script}" "${PROJECT_SOURCE_DIR}/LICENSE" "${SOURCE_COMMIT_FILE}"
                "${toolchain_licenses}/qt/attributions.json" ${adb_client_notices}
        VERBATIM COMMAND_EXPAND_LISTS)
    add_custom_target(notices ALL DEPENDS "${notices}/NOTICE.txt")
    add_dependencies(notices source_commit)
    install(DIRECTORY "${notices}/" DESTINATION "${PROGRAM_INSTALL_DIR}")

    install(CODE "
        foreach(file ${stripped_files})
            execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${PROGRAM_INSTALL_DIR}/\${file}\"
                COMMAND_ERROR_IS_FATAL ANY)
        endforeach()
    ")
    # Signed once stripped, when a certificate or a release's signatures are given.
    install(CODE "
        if(DEFINED ENV{SIGN_PKCS12_FILE} OR DEFINED ENV{SIGN_SIGNATURES_FROM})
            execute_process(COMMAND bash \"${PROJECT_SOURCE_DIR}/tools/sign_windows.sh\"
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${PROGRAM_INSTALL_DIR}/playstore_recovery.exe\"
                playstore_recovery.exe
                COMMAND_ERROR_IS_FATAL ANY)
        endif()
    ")
else()
    # Copies the Qt libraries and plugins the program needs beside it (windeployqt).
    if(Qt6_VERSION VERSION_GREATER_EQUAL 6.5)
        qt_generate_deploy_app_script(TARGET playstore_recovery OUTPUT_SCRIPT deploy_script)
    else()
        qt_generate_deploy_app_script(TARGET playstore_recovery FILENAME_VARIABLE deploy_script)
    endif()
    install(SCRIPT "${deploy_script}")
endif()

# The portable ZIP, and the installer of the same files (NSIS, Korean, per user: our own
# template, packaging/windows/cpack/NSIS.template.in), named as the ZIP with "-setup".
set(CPACK_GENERATOR ZIP NSIS)
# Two releases, told apart by name: with the ADB client's files, and without them.
if(adb_client_files)
    set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-win64-with-adb")
    # The installer then looks after the ADB server that those files leave running.
    set(CPACK_NSIS_DEFINES "!define WITH_ADB_FILES")
endif()
set(CPACK_MODULE_PATH "${CMAKE_CURRENT_LIST_DIR}/cpack")
# The installer's list of the package's files, which it records for each installation.
set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/package_files.cmake")
set(CPACK_NSIS_MUI_ICON "${ICON_FILE}")

