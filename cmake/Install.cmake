# What a host gets: bin, include, and lib with the CMake package.

install(TARGETS quillex qxmfc qxmfc_main EXPORT Quillex FILE_SET HEADERS)
install(EXPORT Quillex NAMESPACE Quillex:: FILE QuillexConfig.cmake DESTINATION lib/cmake/Quillex)
install(FILES ${QUILLEX_RUNTIME_DLLS} DESTINATION bin)
# The MP3 encoder and the UnZip library, which the library loads when it needs them.
install(FILES "${QUILLEX_DEPENDENCIES}/bin/lame_enc.dll" "${QUILLEX_DEPENDENCIES}/bin/UNZIP32.DLL" DESTINATION bin)

foreach(header tinyxml2.h tidy.h tidybuffio.h tidyenum.h tidyplatform.h)
    install(FILES "${QUILLEX_DEPENDENCIES}/include/${header}" DESTINATION include)
endforeach()
