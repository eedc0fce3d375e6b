# Fails when an include points against the layering: platform/ knows nothing of quillex/; foundation and imaging are
# the base, which the other folders stand on; windows may also use audio. Of foundation, only the progress dialog and
# its painted bar use imaging. Resources are everyone's.
# cmake -DROOT=checkout -P IncludeLayout.cmake
cmake_minimum_required(VERSION 3.20)

set(base foundation imaging resources)
set(allowed_foundation foundation resources)
set(allowed_imaging ${base})
set(allowed_cdg ${base} cdg)
set(allowed_audio ${base} audio)
set(allowed_controls ${base} controls)
set(allowed_online ${base} online)
set(allowed_windows ${base} audio windows)
set(allowed_resources resources)
set(imaging_in_foundation "foundation/(ProgressDialog|BitmapProgressCtrl)\\.")

set(faults "")
file(GLOB_RECURSE sources RELATIVE "${ROOT}" "${ROOT}/platform/*.h" "${ROOT}/platform/*.cpp" "${ROOT}/quillex/*.h"
    "${ROOT}/quillex/*.cpp" "${ROOT}/quillex/*.rc")
foreach(source ${sources})
    # The umbrella header and the export macro stand above the folders.
    if(NOT source MATCHES "^[a-z]+/[^/]+/")
        continue()
    endif()
    file(STRINGS "${ROOT}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    string(REGEX MATCH "^[a-z]+/[^/]+" area "${source}")
    string(REGEX REPLACE "^quillex/" "" folder "${area}")
    foreach(line ${includes})
        string(REGEX MATCH "[<\"]([^>\"]+)[>\"]" _ "${line}")
        set(target "${CMAKE_MATCH_1}")
        string(REGEX MATCH "^quillex/([a-z]+)/" _ "${target}")
        set(used "${CMAKE_MATCH_1}")
        if(target MATCHES "\\.\\./")
            list(APPEND faults "${source}: ${target} climbs out of its folder")
        elseif(area MATCHES "^platform/" AND target MATCHES "^quillex/")
            list(APPEND faults "${source}: platform includes ${target}")
        elseif(NOT used OR area MATCHES "^platform/")
            continue()
        elseif(NOT DEFINED allowed_${folder})
            list(APPEND faults "${source}: ${folder} has no place in the layering")
        elseif(NOT used IN_LIST allowed_${folder}
               AND NOT (used STREQUAL "imaging" AND source MATCHES "${imaging_in_foundation}"))
            list(APPEND faults "${source}: ${folder} includes ${target}")
        endif()
    endforeach()
endforeach()

if(faults)
    list(JOIN faults "\n" faults)
    message(FATAL_ERROR "includes that point the wrong way:\n${faults}")
endif()
