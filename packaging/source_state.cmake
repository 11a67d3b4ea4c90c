# The commit a build is made from, and its time: read here alone. A work tree with changes
# that are not committed is no commit's, so its commit is marked "-dirty". Without git both
# are empty.
#
# Included: source_state(SOURCE_DIR COMMIT_VARIABLE TIME_VARIABLE).
# As a script, at every build: cmake -DSOURCE_DIR=DIR -DOUTPUT=FILE -P source_state.cmake
# writes the commit into FILE, only when it is not what FILE holds already, so that what
# names the commit is made again exactly when it changes.
function(source_state source_dir commit_variable time_variable)
    set(commit "")
    set(time "")
    execute_process(COMMAND git rev-parse HEAD WORKING_DIRECTORY "${source_dir}"
                    RESULT_VARIABLE failed OUTPUT_VARIABLE commit
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(failed)
        set(commit "")
    else()
        # --no-optional-locks: a build never writes into the repository.
        execute_process(COMMAND git --no-optional-locks status --porcelain
                        WORKING_DIRECTORY "${source_dir}" OUTPUT_VARIABLE changes ERROR_QUIET)
        if(NOT changes STREQUAL "")
            string(APPEND commit "-dirty")
        endif()
        execute_process(COMMAND git log -1 --format=%ct WORKING_DIRECTORY "${source_dir}"
                        OUTPUT_VARIABLE time OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    endif()
    set(${commit_variable} "${commit}" PARENT_SCOPE)
    set(${time_variable} "${time}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    source_state("${SOURCE_DIR}" commit time)
    set(held "")
    if(EXISTS "${OUTPUT}")
        file(READ "${OUTPUT}" held)
    endif()
    if(NOT held STREQUAL "${commit}\n")
        file(WRITE "${OUTPUT}" "${commit}\n")
    endif()
endif()
