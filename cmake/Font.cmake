# The 8x16 code page 437 glyphs, read at build time from Debian's console fonts
# (console-setup-linux). The fonts are tried in order for each code point. FullGreek-VGA16 comes
# first: it has every code page 437 symbol and box piece under its own code point, where Uni2-VGA16
# files the double-line box pieces and the solid triangles under single-line and arrow stand-ins.
# Uni2-VGA16 adds the few Latin letters FullGreek-VGA16 lacks; the two share the same drawing.
set(SNIRKEL_FONTS
    "/usr/share/consolefonts/FullGreek-VGA16.psf.gz;/usr/share/consolefonts/Uni2-VGA16.psf.gz"
    CACHE STRING "PSF fonts (gzipped) for the glyphs, tried in order")

find_program(SNIRKEL_GZIP gzip REQUIRED)

add_executable(snirkel_font_table tools/font_table/main.cpp console/cp437.cpp)
target_include_directories(snirkel_font_table PRIVATE ${CMAKE_SOURCE_DIR})

set(SNIRKEL_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
file(MAKE_DIRECTORY ${SNIRKEL_GENERATED_DIR})

set(unpack_commands)
set(unpacked_fonts)
foreach(font IN LISTS SNIRKEL_FONTS)
  if(NOT EXISTS ${font})
    message(FATAL_ERROR "Font ${font} not found; install console-setup-linux "
                        "(scripts/install-deps.sh) or set SNIRKEL_FONTS")
  endif()
  get_filename_component(name ${font} NAME_WE)
  set(unpacked ${SNIRKEL_GENERATED_DIR}/${name}.psf)
  list(APPEND unpack_commands COMMAND ${SNIRKEL_GZIP} -dc ${font} > ${unpacked})
  list(APPEND unpacked_fonts ${unpacked})
endforeach()

list(JOIN SNIRKEL_FONTS ", " font_names)
add_custom_command(
  OUTPUT ${SNIRKEL_GENERATED_DIR}/font_cp437.inc
  ${unpack_commands}
  COMMAND snirkel_font_table ${unpacked_fonts} ${SNIRKEL_GENERATED_DIR}/font_cp437.inc
  DEPENDS snirkel_font_table ${SNIRKEL_FONTS}
  COMMENT "Reading the code page 437 glyphs from ${font_names}"
  VERBATIM)
add_custom_target(snirkel_font DEPENDS ${SNIRKEL_GENERATED_DIR}/font_cp437.inc)

function(snirkel_use_font target)
  add_dependencies(${target} snirkel_font)
  target_include_directories(${target} PRIVATE ${SNIRKEL_GENERATED_DIR})
endfunction()
