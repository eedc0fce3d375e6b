# The third-party libraries that scripts/build has built, and Windows' own, as one target.

if(NOT EXISTS "${QUILLEX_DEPENDENCIES}/complete")
    message(FATAL_ERROR "The dependencies are missing. Configure with scripts/build.")
endif()

function(quillex_dependency_paths variable)
    list(TRANSFORM ARGN REPLACE ".+" "${QUILLEX_DEPENDENCIES}/lib/lib\\0.a")
    set(${variable} ${ARGN} PARENT_SCOPE)
endfunction()

quillex_dependency_paths(libraries tiff jpeg png16 webp curl minizip lzmasdk boost_filesystem)
# Linked whole, because hosts call them through quillex.dll.
quillex_dependency_paths(QUILLEX_EXPORTED_DEPENDENCIES tinyxml2 tidys)

add_library(quillex_dependencies INTERFACE)
target_include_directories(quillex_dependencies SYSTEM INTERFACE "${QUILLEX_DEPENDENCIES}/include")
target_compile_definitions(quillex_dependencies INTERFACE CURL_STATICLIB)
target_link_libraries(quillex_dependencies INTERFACE ${libraries} :libz.a
    bcrypt crypt32 dmoguids dxguid msimg32 shlwapi strmiids urlmon version wininet winmm ws2_32)
