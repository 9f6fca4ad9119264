# What `cmake --install` puts on a desktop besides the program: the menu entry, the
# software centre's entry, the icons and the manual page.
set(SNIRKEL_ICON_SIZES 16 32 48 64 128 256)

# The icons are drawn at build time in the game's own colours.
add_executable(snirkel_icon tools/icon/main.cpp console/sdl/indexed_png.cpp)
target_include_directories(snirkel_icon PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(snirkel_icon PRIVATE PNG::PNG)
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

install(DIRECTORY ${icon_folder}/ DESTINATION share/icons/hicolor)
install(FILES packaging/io.github.snirkel.Snirkel.desktop DESTINATION share/applications)
install(FILES packaging/io.github.snirkel.Snirkel.metainfo.xml DESTINATION share/metainfo)
install(FILES packaging/snirkel.6 DESTINATION share/man/man6)
