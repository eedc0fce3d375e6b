# Compiler settings and precompiled headers for everything in the project.

if(NOT CMAKE_BUILD_TYPE)
    set(CMAKE_BUILD_TYPE Release CACHE STRING "" FORCE)
endif()
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_INSTALL_MESSAGE NEVER)
set(CMAKE_SHARED_LIBRARY_PREFIX "")
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bin")

# As in MFC, GetSafeHwnd and its kin may be called on a null pointer. Hosts get these options too.
set(QUILLEX_HOST_OPTIONS -fno-delete-null-pointer-checks -Wno-nonnull)

set(options -Wall -Wextra -Werror -Wno-missing-field-initializers ${QUILLEX_HOST_OPTIONS}
    -fno-strict-aliasing -fno-keep-inline-dllexport -fno-omit-frame-pointer -fpch-preprocess)
add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:${options}>")

find_program(CCACHE ccache)
if(CCACHE)
    set(CMAKE_CXX_COMPILER_LAUNCHER env "CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}"
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime "${CCACHE}")
endif()

# Only system headers are precompiled, so that no edit in the project makes them stale.
function(quillex_add_precompiled_header target)
    file(CONFIGURE OUTPUT "${PROJECT_BINARY_DIR}/Empty.cpp" CONTENT "")
    add_library(${target} OBJECT "${PROJECT_BINARY_DIR}/Empty.cpp")
    target_precompile_headers(${target} PRIVATE <algorithm> <array> <functional> <map> <memory> <optional> <set> <span>
        <string> <vector> <winsock2.h> <windows.h> <commctrl.h> ${ARGN})
endfunction()

quillex_add_precompiled_header(quillex_pch)

# Every module shares one GCC runtime, or exceptions would not cross from one to another.
foreach(name libgcc_s_dw2-1.dll libstdc++-6.dll libwinpthread-1.dll)
    execute_process(COMMAND "${CMAKE_CXX_COMPILER}" -print-file-name=${name}
        OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    configure_file("${path}" "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${name}" COPYONLY)
    list(APPEND QUILLEX_RUNTIME_DLLS "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${name}")
endforeach()
