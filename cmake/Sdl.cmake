# The real machine: SDL2 window, keyboard, audio and pacing.
find_package(SDL2 REQUIRED)
# Screenshots and the icons are PNG files.
find_package(PNG REQUIRED)

# The key mapping is pure and tested without a display.
add_library(snirkel_sdl_keys STATIC console/sdl/key_map.cpp)
target_link_libraries(snirkel_sdl_keys PUBLIC snirkel_console SDL2::SDL2)

snirkel_sources(sdl_sources ${CMAKE_SOURCE_DIR}/console/sdl/*.cpp)
list(FILTER sdl_sources EXCLUDE REGEX ".*/key_map\\.cpp$")
add_library(snirkel_sdl STATIC ${sdl_sources})
target_link_libraries(snirkel_sdl PUBLIC snirkel_sdl_keys SDL2::SDL2 PNG::PNG)

include(cmake/Package.cmake)

# The same program without pacing, only to show what pacing saves (bench/window_cpu.sh).
if(SNIRKEL_BENCH)
  add_executable(snirkel_unpaced app/main.cpp)
  target_compile_definitions(snirkel_unpaced PRIVATE SNIRKEL_UNPACED=1)
  target_link_libraries(snirkel_unpaced PRIVATE snirkel_app)
endif()
