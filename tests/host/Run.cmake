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

# Data for the host: a ZIP whose entry is packed with Deflate64.
set(data "${BINARY}/data")
file(REMOVE_RECURSE "${data}")
string(REPEAT "La la la, the song goes on and on. " 2000 text)
file(WRITE "${data}/song.txt" "${text}")
execute_process(COMMAND 7z a -tzip -mm=Deflate64 deflate64.zip song.txt WORKING_DIRECTORY "${data}"
    OUTPUT_QUIET RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "7z cannot make the test's ZIP")
endif()
# And two that other extractors were crashed or misled with.
file(COPY_FILE "${data}/song.txt" "${data}/song.cdg")
file(COPY_FILE "${data}/song.txt" "${data}/song.mp3")
set(hostile "${SOURCE}/../support/hostile_zip.py")
foreach(command "7z a -tzip -mm=Deflate64 song.zip song.cdg song.mp3" "python3 ${hostile} crash song.zip crash.zip"
        "python3 ${hostile} overlap overlap.zip")
    separate_arguments(command)
    execute_process(COMMAND ${command} WORKING_DIRECTORY "${data}" OUTPUT_QUIET RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "cannot make the test's ZIPs: ${command}")
    endif()
endforeach()
string(REPLACE "/" "\\" windows_data "Z:${data}")

set(host_arguments "${windows_data}")
foreach(host host exports)
    execute_process(COMMAND wine "${BINARY}/${host}.exe" ${${host}_arguments} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "the ${host} host failed (${result})")
    endif()
endforeach()
