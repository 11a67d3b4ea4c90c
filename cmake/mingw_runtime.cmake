# MINGW_RUNTIME_DLLS: the toolchain's runtime libraries that MinGW-built programs load.
set(MINGW_RUNTIME_DLLS)
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
        message(FATAL_ERROR "The toolchain has no ${dll}")
    endif()
    list(APPEND MINGW_RUNTIME_DLLS "${path}")
endforeach()
