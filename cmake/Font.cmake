# The 8x16 code page 437 glyphs, read at build time from Debian's console fonts.
set(SNIRKEL_FONT "/usr/share/consolefonts/Uni2-VGA16.psf.gz" CACHE FILEPATH "PSF font for the glyphs")

add_executable(snirkel_font_table tools/font_table/main.cpp console/cp437.cpp)
target_include_directories(snirkel_font_table PRIVATE ${CMAKE_SOURCE_DIR})

set(SNIRKEL_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
add_custom_command(
  OUTPUT ${SNIRKEL_GENERATED_DIR}/font_cp437.inc
  COMMAND ${CMAKE_COMMAND} -E make_directory ${SNIRKEL_GENERATED_DIR}
  COMMAND sh -c "gzip -dc '${SNIRKEL_FONT}' > '${SNIRKEL_GENERATED_DIR}/font.psf'"
  COMMAND snirkel_font_table ${SNIRKEL_GENERATED_DIR}/font.psf ${SNIRKEL_GENERATED_DIR}/font_cp437.inc
  DEPENDS snirkel_font_table ${SNIRKEL_FONT}
  COMMENT "Reading the code page 437 glyphs from ${SNIRKEL_FONT}")
add_custom_target(snirkel_font DEPENDS ${SNIRKEL_GENERATED_DIR}/font_cp437.inc)

function(snirkel_use_font target)
  add_dependencies(${target} snirkel_font)
  target_include_directories(${target} PRIVATE ${SNIRKEL_GENERATED_DIR})
endfunction()
