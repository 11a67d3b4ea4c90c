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
    # Installed, the program uses the system's client, which the package depends on,
    # through a relative link (/usr/lib/playstore-recovery/adb.exe -> ../../bin/adb).
    install(CODE "
        set(program_dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${PROGRAM_INSTALL_DIR}\")
        set(bin_dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
        file(RELATIVE_PATH target \"\${program_dir}\" \"\${bin_dir}/adb\")
        message(STATUS \"Installing: \${program_dir}/adb.exe -> \${target}\")
        file(CREATE_LINK \"\${target}\" \"\${program_dir}/adb.exe\" SYMBOLIC)
    ")
endif()

# Debian's hardening: the whole relocation table read-only before the program starts.
target_link_options(playstore_recovery PRIVATE -Wl,-z,relro,-z,now)
# The compiler's version note (.comment) is of no use in the installed program.
install(CODE "
    execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${PROGRAM_INSTALL_DIR}/playstore_recovery\"
        COMMAND_ERROR_IS_FATAL ANY)
")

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

# What Debian asks of a package's documentation: the copyright file, the changelog (made
# from CHANGELOG.md) and a manual page, compressed with gzip -9n (no name, no time).
set(doc_dir "${CMAKE_INSTALL_DATADIR}/doc/playstore-recovery")
install(FILES "${USER_GUIDE}" DESTINATION "${doc_dir}")
configure_file("${CMAKE_CURRENT_LIST_DIR}/copyright" copyright @ONLY)
install(FILES "${CMAKE_CURRENT_BINARY_DIR}/copyright" DESTINATION "${doc_dir}")
include("${CMAKE_CURRENT_LIST_DIR}/debian_changelog.cmake")
debian_changelog("${PROJECT_SOURCE_DIR}/CHANGELOG.md" "${CMAKE_CURRENT_BINARY_DIR}/changelog")
configure_file("${CMAKE_CURRENT_LIST_DIR}/playstore-recovery.1" playstore-recovery.1 @ONLY)
foreach(file IN ITEMS changelog playstore-recovery.1)
    execute_process(COMMAND gzip -9nf "${CMAKE_CURRENT_BINARY_DIR}/${file}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
install(FILES "${CMAKE_CURRENT_BINARY_DIR}/changelog.gz" DESTINATION "${doc_dir}")
install(FILES "${CMAKE_CURRENT_BINARY_DIR}/playstore-recovery.1.gz"
        DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON) # the Qt 6 libraries, from the executable
set(CPACK_DEBIAN_PACKAGE_DEPENDS "adb, qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "\
A small desktop program with a Korean interface for ordinary phone owners.
Through the Android Debug Bridge client it checks that a ready phone is
attached, then enables the Play Store (com.android.vending) and installs it
again for the phone's user, behind a 60-second countdown that cancels the
moment the phone goes away. It can also switch the phone's developer options
and USB debugging off.")
