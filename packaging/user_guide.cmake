# The guide for users has one source, packaging/사용법.txt.in: plain text that reads as
# Markdown too, with @PROJECT_VERSION@ where the packages' names hold the version. From it
# come 사용법.txt in the packages (UTF-8 with a byte-order mark and CRLF line ends, as
# Notepad reads it right on every Windows) and README.ko.md at the top of the repository,
# for users who find the project there.
#
# Included: user_guide_text(OUTPUT) writes 사용법.txt for PROJECT_VERSION.
# As a script: cmake -P packaging/user_guide.cmake writes README.ko.md anew; with
# -DCHECK=ON it only fails when README.ko.md is not what the source gives.
set(USER_GUIDE_SOURCE "${CMAKE_CURRENT_LIST_DIR}/사용법.txt.in")

function(user_guide_text output)
    configure_file("${USER_GUIDE_SOURCE}" "${output}" @ONLY NEWLINE_STYLE CRLF)
endfunction()

function(user_guide_markdown version output)
    file(READ "${USER_GUIDE_SOURCE}" head LIMIT 3 HEX)
    set(offset 0)
    if(head STREQUAL "efbbbf") # the byte-order mark is Notepad's, not Markdown's
        set(offset 3)
    endif()
    file(READ "${USER_GUIDE_SOURCE}" text OFFSET ${offset})
    string(REPLACE "@PROJECT_VERSION@" "${version}" text "${text}")
    file(WRITE "${output}" "[English](README.md) · **한국어**\n\n${text}")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    get_filename_component(top "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
    file(READ "${top}/CMakeLists.txt" project_file)
    if(NOT project_file MATCHES "project\\([^)]* VERSION ([0-9.]+)")
        message(FATAL_ERROR "No version in ${top}/CMakeLists.txt")
    endif()
    set(version "${CMAKE_MATCH_1}")
    if(CHECK)
        string(RANDOM LENGTH 8 suffix)
        set(made "${top}/README.ko.md.${suffix}")
        user_guide_markdown("${version}" "${made}")
        file(READ "${made}" wanted)
        file(REMOVE "${made}")
        file(READ "${top}/README.ko.md" present)
        if(NOT present STREQUAL wanted)
            message(FATAL_ERROR "README.ko.md is not what packaging/사용법.txt.in gives: "
                                "cmake -P packaging/user_guide.cmake writes it anew")
        endif()
        message(STATUS "README.ko.md is the guide for users of ${version}")
    else()
        user_guide_markdown("${version}" "${top}/README.ko.md")
        message(STATUS "Wrote ${top}/README.ko.md")
    endif()
endif()
