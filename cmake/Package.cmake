# What `cmake --install` puts on a desktop besides the program: the menu entry, the
# software centre's entry, the icons, the replays' file type and the manual page.
set(SNIRKEL_ICON_SIZES 16 32 48 64 128 256)

# The icons are drawn at build time in the game's own colours (tools/icon).
set(icon_folder ${CMAKE_BINARY_DIR}/icons)
set(icon_files)
foreach(size ${SNIRKEL_ICON_SIZES})
  list(APPEND icon_files ${icon_folder}/${size}x${size}/apps/snirkel.png)
endforeach()
add_custom_command(OUTPUT ${icon_files}
                   COMMAND snirkel_icon ${icon_folder} ${SNIRKEL_ICON_SIZES}
                   DEPENDS snirkel_icon
                   COMMENT "Drawing the icons")
add_custom_target(snirkel_icons ALL DEPENDS ${icon_files})

# The software centre's entry and the manual page carry the version and its date.
set(packaging_folder ${CMAKE_BINARY_DIR}/packaging)
configure_file(${CMAKE_SOURCE_DIR}/packaging/io.github.snirkel.Snirkel.metainfo.xml.in
               ${packaging_folder}/io.github.snirkel.Snirkel.metainfo.xml @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/snirkel.6.in ${packaging_folder}/snirkel.6 @ONLY)

install(DIRECTORY ${icon_folder}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/io.github.snirkel.Snirkel.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The replays' file type, for a file manager to open them with the game.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/io.github.snirkel.Snirkel.mime.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME io.github.snirkel.Snirkel.xml)
install(FILES ${packaging_folder}/io.github.snirkel.Snirkel.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${packaging_folder}/snirkel.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
