# The real machine: SDL2 window, keyboard, audio and pacing.
find_package(SDL2 REQUIRED)

# The key mapping is pure and tested without a display.
add_library(snirkel_sdl_keys STATIC console/sdl/key_map.cpp)
target_link_libraries(snirkel_sdl_keys PUBLIC snirkel_console SDL2::SDL2)

snirkel_sources(sdl_sources ${CMAKE_SOURCE_DIR}/console/sdl/*.cpp)
list(FILTER sdl_sources EXCLUDE REGEX ".*/key_map\\.cpp$")
add_library(snirkel_sdl STATIC ${sdl_sources})
target_link_libraries(snirkel_sdl PUBLIC snirkel_sdl_keys SDL2::SDL2)

function(snirkel_window_tests)
endfunction()
