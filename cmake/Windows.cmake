# The Windows program: one static exe with no console window, its console companion, and the
# zip a player unpacks.
set_target_properties(snirkel PROPERTIES WIN32_EXECUTABLE ON)
target_link_options(snirkel PRIVATE -s -Wl,--gc-sections)

# The icon, drawn as the Linux icons are by a build-machine copy of tools/icon, into one
# .ico with the sizes Explorer, the taskbar and Alt+Tab ask for.
enable_language(RC)
set(SNIRKEL_ICO ${CMAKE_BINARY_DIR}/resources/snirkel.ico)
snirkel_host_tool(snirkel_icon_build_machine ${CMAKE_BINARY_DIR}/build_machine/snirkel_icon
                  SOURCES tools/icon/main.cpp picture/indexed_png.cpp
                  DEPENDS ${CMAKE_SOURCE_DIR}/machine/screen.h
                          ${CMAKE_SOURCE_DIR}/picture/indexed_png.h
                  LIBS -lpng)
add_custom_command(OUTPUT ${SNIRKEL_ICO}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/resources
                   COMMAND ${CMAKE_BINARY_DIR}/build_machine/snirkel_icon --ico ${SNIRKEL_ICO}
                           16 24 32 48 64 256
                   DEPENDS snirkel_icon_build_machine ${CMAKE_BINARY_DIR}/build_machine/snirkel_icon
                   COMMENT "Drawing the Windows icon"
                   VERBATIM)
add_custom_target(snirkel_ico DEPENDS ${SNIRKEL_ICO})

# A program's icon, version details and manifest (app/win32/snirkel.rc.in), the version
# the one of project(). Task Manager names the process by its description, so that is the
# name alone; the sentence goes into the comments.
function(snirkel_windows_resources target original_filename)
  set(SNIRKEL_ORIGINAL_FILENAME ${original_filename})
  set(SNIRKEL_FILE_DESCRIPTION "Snirkel")
  set(SNIRKEL_COMMENTS "A snake game from the early PC era")
  set(SNIRKEL_MANIFEST ${CMAKE_BINARY_DIR}/resources/snirkel.manifest)
  configure_file(${CMAKE_SOURCE_DIR}/app/win32/snirkel.manifest.in ${SNIRKEL_MANIFEST} @ONLY)
  set(rc ${CMAKE_BINARY_DIR}/resources/${target}.rc)
  configure_file(${CMAKE_SOURCE_DIR}/app/win32/snirkel.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${SNIRKEL_ICO};${SNIRKEL_MANIFEST}")
  add_dependencies(${target} snirkel_ico)
endfunction()
snirkel_windows_resources(snirkel snirkel.exe)

# Its console face: the same program as a console one, snirkel.com, which cmd runs for
# `snirkel` before the exe. cmd waits for it and it writes into that console, so --help, a
# bad option and a headless replay answer there with their exit codes, as on Linux.
add_executable(snirkel_console ${CMAKE_SOURCE_DIR}/app/main.cpp)
target_link_libraries(snirkel_console PRIVATE snirkel_app)
set_target_properties(snirkel_console PROPERTIES OUTPUT_NAME snirkel SUFFIX .com)
target_link_options(snirkel_console PRIVATE -s -Wl,--gc-sections)
snirkel_windows_resources(snirkel_console snirkel.com)

set(SNIRKEL_ZIP_NAME snirkel-${PROJECT_VERSION}-windows-x64 CACHE INTERNAL "The zip's name, for its test")
set(zip_folder ${CMAKE_BINARY_DIR}/zip/${SNIRKEL_ZIP_NAME})
set(zip_file ${CMAKE_BINARY_DIR}/${SNIRKEL_ZIP_NAME}.zip)
# The player's README (the developers' is README.md), with the version.
set(player_readme ${CMAKE_BINARY_DIR}/packaging/README.txt)
configure_file(${CMAKE_SOURCE_DIR}/packaging/win32/README.txt.in ${player_readme} @ONLY)
# The notices of what is linked into the programs, from the Debian copyright files of the
# libraries as built (scripts/windows-deps.sh) and of the compiler's runtime.
set(notices ${CMAKE_BINARY_DIR}/packaging/NOTICES.txt)
set(deps_doc ${SNIRKEL_WINDOWS_DEPS}/share/doc)
set(notices_sources
    "SDL2" ${deps_doc}/libsdl2
    "libpng" ${deps_doc}/libpng1.6
    "zlib" ${deps_doc}/zlib
    "giflib" ${deps_doc}/giflib
    "The mingw-w64 runtime and its thread library, winpthreads" dpkg:mingw-w64-x86-64-dev
    "The GCC runtime: libstdc++ and libgcc" dpkg:g++-mingw-w64-x86-64-posix)
add_custom_command(OUTPUT ${notices}
                   COMMAND ${CMAKE_SOURCE_DIR}/packaging/win32/notices.sh ${notices}
                           ${notices_sources}
                   DEPENDS ${CMAKE_SOURCE_DIR}/packaging/win32/notices.sh
                           ${deps_doc}/libsdl2/copyright ${deps_doc}/libpng1.6/copyright
                           ${deps_doc}/zlib/copyright ${deps_doc}/giflib/copyright
                           /usr/share/doc/mingw-w64-x86-64-dev/copyright
                           /usr/share/doc/g++-mingw-w64-x86-64-posix/copyright
                   COMMENT "Gathering the notices"
                   VERBATIM)
# Windows' own editor wants CR LF, and a .txt name to open it at a double-click.
add_custom_command(OUTPUT ${zip_file}
                   COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/zip ${zip_file}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${zip_folder}
                   COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:snirkel>
                           $<TARGET_FILE:snirkel_console> ${zip_folder}/
                   COMMAND sed "s/$/\\r/" ${player_readme} > ${zip_folder}/README.txt
                   COMMAND sed "s/$/\\r/" ${CMAKE_SOURCE_DIR}/LICENSE > ${zip_folder}/LICENSE.txt
                   COMMAND sed "s/$/\\r/" ${notices} > ${zip_folder}/NOTICES.txt
                   COMMAND cd ${CMAKE_BINARY_DIR}/zip && zip -q -X -r ${zip_file} ${SNIRKEL_ZIP_NAME}
                   DEPENDS snirkel snirkel_console ${player_readme} ${CMAKE_SOURCE_DIR}/LICENSE
                           ${notices}
                   COMMENT "Packing ${SNIRKEL_ZIP_NAME}.zip"
                   VERBATIM)
add_custom_target(snirkel_zip ALL DEPENDS ${zip_file})
