# Linux: the Debian package. The program folder is lib/playstore-recovery, with a launcher
# in bin, a menu entry and the icon.

if(NOT adb_client_files)
    # In the build tree the program runs the machine's own client, when there is one.
    find_program(SYSTEM_ADB adb)
    if(SYSTEM_ADB)
        message(STATUS "Linking ${SYSTEM_ADB} beside the program as adb.exe")
        add_custom_target(adb_client_beside_program ALL
            COMMAND ${CMAKE_COMMAND} -E create_symlink ${SYSTEM_ADB}
                    $<TARGET_FILE_DIR:playstore_recovery>/adb.exe
            VERBATIM)
        add_dependencies(adb_client_beside_program playstore_recovery)
    else()
        message(STATUS "No adb found: the built program will report adb.exe as missing")
    endif()
    # Installed, the program uses the system's client, which the package depends on.
    set(installed_adb "/usr/bin/adb")
    install(CODE "
        set(program_dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${PROGRAM_INSTALL_DIR}\")
        message(STATUS \"Installing: \${program_dir}/adb.exe -> ${installed_adb}\")
        file(CREATE_LINK \"${installed_adb}\" \"\${program_dir}/adb.exe\" SYMBOLIC)
    ")
endif()

install(CODE "
    set(program_dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${PROGRAM_INSTALL_DIR}\")
    set(bin_dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(MAKE_DIRECTORY \"\${bin_dir}\")
    file(RELATIVE_PATH target \"\${bin_dir}\" \"\${program_dir}/playstore_recovery\")
    message(STATUS \"Installing: \${bin_dir}/playstore-recovery -> \${target}\")
    file(CREATE_LINK \"\${target}\" \"\${bin_dir}/playstore-recovery\" SYMBOLIC)
")
install(FILES "${CMAKE_CURRENT_LIST_DIR}/playstore-recovery.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${PROJECT_SOURCE_DIR}/packaging/icon/playstore-recovery.svg"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
install(FILES "${USER_GUIDE}" DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/playstore-recovery")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON) # the Qt 6 libraries, from the executable
set(CPACK_DEBIAN_PACKAGE_DEPENDS "adb, qt6-qpa-plugins")
