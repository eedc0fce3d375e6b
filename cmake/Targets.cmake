# The two DLLs, and the functions with which each folder adds its files to them.

add_library(qxmfc SHARED)
target_compile_definitions(qxmfc PRIVATE QXMFC_BUILD)
target_compile_features(qxmfc PUBLIC cxx_std_20)
target_compile_options(qxmfc INTERFACE "$<$<COMPILE_LANGUAGE:CXX>:${QUILLEX_HOST_OPTIONS}>")
target_link_libraries(qxmfc PUBLIC comctl32)
target_include_directories(qxmfc PUBLIC "$<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>" $<INSTALL_INTERFACE:include>)
foreach(folder platform/mfc platform/atl)
    target_include_directories(qxmfc PUBLIC
        "$<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/${folder}>" $<INSTALL_INTERFACE:include/${folder}>)
endforeach()

# WinMain for a host that has none. It is asked for by name, because the runtime that calls it is linked later.
add_library(qxmfc_main STATIC)
target_link_libraries(qxmfc_main PUBLIC qxmfc)
target_link_options(qxmfc_main INTERFACE LINKER:--undefined=_WinMain@16)

# The part of quillex.dll that is not exported. It is a library of its own so that tests can link it.
add_library(quillex_internal STATIC)
target_compile_definitions(quillex_internal PRIVATE QUILLEX_BUILD)
target_link_libraries(quillex_internal PUBLIC qxmfc quillex_dependencies)

add_library(quillex SHARED)
add_library(Quillex::Quillex ALIAS quillex)
set_target_properties(quillex PROPERTIES EXPORT_NAME Quillex)
target_compile_definitions(quillex PRIVATE QUILLEX_BUILD)
target_link_libraries(quillex PUBLIC qxmfc INTERFACE qxmfc_main
    PRIVATE quillex_internal "$<LINK_LIBRARY:WHOLE_ARCHIVE,${QUILLEX_EXPORTED_DEPENDENCIES}>")

foreach(target qxmfc qxmfc_main quillex quillex_internal)
    target_precompile_headers(${target} REUSE_FROM quillex_pch)
endforeach()

# Headers that hosts get.
function(quillex_headers)
    target_sources(quillex PUBLIC FILE_SET HEADERS BASE_DIRS "${PROJECT_SOURCE_DIR}" FILES ${ARGN})
endfunction()

# Sources that define something exported, or that must run when the DLL loads.
function(quillex_sources)
    target_sources(quillex PRIVATE ${ARGN})
endfunction()

# Sources that export nothing.
function(quillex_internal_sources)
    target_sources(quillex_internal PRIVATE ${ARGN})
endfunction()

# The resource compiler reports no dependencies, so a script depends on every file in its folder and below.
function(quillex_resource_script target script)
    cmake_path(ABSOLUTE_PATH script)
    cmake_path(GET script PARENT_PATH folder)
    file(GLOB_RECURSE inputs CONFIGURE_DEPENDS "${folder}/*")
    list(FILTER inputs EXCLUDE REGEX "\\.(cpp|txt)$")
    target_sources(${target} PRIVATE "${script}")
    set_source_files_properties("${script}" TARGET_DIRECTORY ${target} PROPERTIES OBJECT_DEPENDS "${inputs}")
endfunction()
