# The 8x16 code page 437 glyphs, read at build time from Debian's console fonts
# (console-setup-linux). The fonts are tried in order for each code point. FullGreek-VGA16 comes
# first: it has every code page 437 symbol and box piece under its own code point, where Uni2-VGA16
# files the double-line box pieces and the solid triangles under single-line and arrow stand-ins.
# Uni2-VGA16 adds the few Latin letters FullGreek-VGA16 lacks; the two share the same drawing.
set(SNIRKEL_FONTS
    "/usr/share/consolefonts/FullGreek-VGA16.psf.gz;/usr/share/consolefonts/Uni2-VGA16.psf.gz"
    CACHE STRING "PSF fonts (gzipped) for the glyphs, tried in order")

find_program(SNIRKEL_GZIP gzip REQUIRED)

# A tool that runs on the build machine while the build makes code for another one (the
# browser): compiled in one go by the build machine's own C++ compiler. `output` is the
# tool's path; the sources are relative to the source tree, the rest of ARGN goes to the
# compiler as it stands, and LIBS after the sources.
function(snirkel_host_tool target output)
  cmake_parse_arguments(PARSE_ARGV 2 tool "" "" "SOURCES;DEPENDS;FLAGS;LIBS")
  find_program(SNIRKEL_HOST_CXX NAMES c++ g++ clang++ REQUIRED NO_CMAKE_FIND_ROOT_PATH)
  list(TRANSFORM tool_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/)
  get_filename_component(folder ${output} DIRECTORY)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${SNIRKEL_HOST_CXX} -std=c++20 -O2 -I${CMAKE_SOURCE_DIR} ${tool_FLAGS}
            ${tool_SOURCES} ${tool_LIBS} -o ${output}
    DEPENDS ${tool_SOURCES} ${tool_DEPENDS}
    COMMENT "Building ${target} for the build machine"
    VERBATIM)
  add_custom_target(${target} DEPENDS ${output})
endfunction()

if(CMAKE_CROSSCOMPILING)
  set(SNIRKEL_FONT_TABLE ${CMAKE_BINARY_DIR}/build_machine/snirkel_font_table)
  snirkel_host_tool(snirkel_font_table ${SNIRKEL_FONT_TABLE}
                    SOURCES tools/font_table/main.cpp machine/cp437.cpp
                    DEPENDS ${CMAKE_SOURCE_DIR}/machine/cp437.h)
else()
  add_executable(snirkel_font_table tools/font_table/main.cpp machine/cp437.cpp)
  target_include_directories(snirkel_font_table PRIVATE ${CMAKE_SOURCE_DIR})
  set(SNIRKEL_FONT_TABLE snirkel_font_table)
endif()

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
  COMMAND ${SNIRKEL_FONT_TABLE} ${unpacked_fonts} ${SNIRKEL_GENERATED_DIR}/font_cp437.inc
  DEPENDS ${SNIRKEL_FONT_TABLE} ${SNIRKEL_FONTS}
  COMMENT "Reading the code page 437 glyphs from ${font_names}"
  VERBATIM)
add_custom_target(snirkel_font DEPENDS ${SNIRKEL_GENERATED_DIR}/font_cp437.inc)

function(snirkel_use_font target)
  add_dependencies(${target} snirkel_font)
  target_include_directories(${target} PRIVATE ${SNIRKEL_GENERATED_DIR})
endfunction()
