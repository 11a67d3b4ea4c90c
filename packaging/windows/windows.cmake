# Windows: the ZIP of the program folder, which is the top of the installation. The
# executable carries its icon and version information.

set(ICON_FILE "${PROJECT_SOURCE_DIR}/packaging/icon/playstore-recovery.ico")
configure_file("${CMAKE_CURRENT_LIST_DIR}/playstore_recovery.rc.in" playstore_recovery.rc @ONLY)
target_sources(playstore_recovery PRIVATE "${CMAKE_CURRENT_BINARY_DIR}/playstore_recovery.rc")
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
    foreach(library IN LISTS MINGW_RUNTIME_DLLS)
        get_filename_component(name "${library}" NAME)
        install_stripped("${library}" . "${name}")
    endforeach()
    install(CODE "
        foreach(file ${stripped_files})
            execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${PROGRAM_INSTALL_DIR}/\${file}\"
                COMMAND_ERROR_IS_FATAL ANY)
        endforeach()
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

set(CPACK_GENERATOR ZIP)
# Two releases, told apart by name: with the ADB client's files, and without them.
if(adb_client_files)
    set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-win64-with-adb")
endif()
