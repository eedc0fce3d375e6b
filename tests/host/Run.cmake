# Builds the hosts against the installed package alone, then runs one:
# cmake -DSOURCE= -DBINARY= -DPREFIX= -DTOOLCHAIN= -DREADME= -P
foreach(step configure build)
    if(step STREQUAL configure)
        set(command "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${BINARY}" -G Ninja --toolchain "${TOOLCHAIN}"
            "-DCMAKE_PREFIX_PATH=${PREFIX}" -DCMAKE_BUILD_TYPE=Release "-DREADME=${README}")
    else()
        set(command "${CMAKE_COMMAND}" --build "${BINARY}")
    endif()
    execute_process(COMMAND ${command} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "the host does not ${step}")
    endif()
endforeach()

execute_process(COMMAND wine "${BINARY}/host.exe" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the host failed (${result})")
endif()
