# Run by CPack once a package's files are laid out (CPACK_PRE_BUILD_SCRIPTS): for the
# installer, writes package_files.nsh beside them, the macro that writes the list of
# those files into the installation's record, one path a line, in a fixed order.
if(NOT CPACK_GENERATOR STREQUAL "NSIS")
    return()
endif()
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${CPACK_TEMPORARY_DIRECTORY}"
     "${CPACK_TEMPORARY_DIRECTORY}/*")
list(SORT files)
set(text "; Made by packaging/windows/package_files.cmake: the files of this package.\n")
string(APPEND text "!macro WRITE_PACKAGE_FILES handle\n")
foreach(file IN LISTS files)
    string(REPLACE "/" "\\" file "${file}")
    string(APPEND text "    FileWriteUTF16LE \${handle} \"${file}$\\r$\\n\"\n")
endforeach()
string(APPEND text "!macroend\n")
file(WRITE "${CPACK_TOPLEVEL_DIRECTORY}/package_files.nsh" "${text}")
