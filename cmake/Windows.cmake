# The Windows program: one static exe with no console window, and the zip a player unpacks.
set_target_properties(snirkel PROPERTIES WIN32_EXECUTABLE ON)
target_link_options(snirkel PRIVATE -s -Wl,--gc-sections)

set(SNIRKEL_ZIP_NAME snirkel-${PROJECT_VERSION}-windows-x64 CACHE INTERNAL "The zip's name, for its test")
set(zip_folder ${CMAKE_BINARY_DIR}/zip/${SNIRKEL_ZIP_NAME})
set(zip_file ${CMAKE_BINARY_DIR}/${SNIRKEL_ZIP_NAME}.zip)
# Windows' own editor wants CR LF, and a .txt name to open it at a double-click.
add_custom_command(OUTPUT ${zip_file}
                   COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/zip ${zip_file}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${zip_folder}
                   COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:snirkel> ${zip_folder}/
                   COMMAND sed "s/$/\\r/" ${CMAKE_SOURCE_DIR}/README.md > ${zip_folder}/README.txt
                   COMMAND sed "s/$/\\r/" ${CMAKE_SOURCE_DIR}/LICENSE > ${zip_folder}/LICENSE.txt
                   COMMAND cd ${CMAKE_BINARY_DIR}/zip && zip -q -X -r ${zip_file} ${SNIRKEL_ZIP_NAME}
                   DEPENDS snirkel ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE
                   COMMENT "Packing ${SNIRKEL_ZIP_NAME}.zip"
                   VERBATIM)
add_custom_target(snirkel_zip ALL DEPENDS ${zip_file})
