# Run by cpack once it has made the packages, before it moves them to their folder
# (CPACK_PACKAGE_DIRECTORY): writes their SHA-256 sums, in the format of `sha256sum`, to
# SHA256SUMS in that folder and prints it.
set(sums "")
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    file(SHA256 "${package}" hash)
    get_filename_component(name "${package}" NAME)
    string(APPEND sums "${hash}  ${name}\n")
endforeach()
file(WRITE "${CPACK_PACKAGE_DIRECTORY}/SHA256SUMS" "${sums}")
message(STATUS "${CPACK_PACKAGE_DIRECTORY}/SHA256SUMS:\n${sums}")
