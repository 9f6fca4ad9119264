# The real machine: SDL2 window, keyboard, audio and pacing.
find_package(SDL2 REQUIRED)
# A static SDL (the Windows build's) names its target apart.
if(NOT TARGET SDL2::SDL2 AND TARGET SDL2::SDL2-static)
  add_library(SDL2::SDL2 INTERFACE IMPORTED)
  target_link_libraries(SDL2::SDL2 INTERFACE SDL2::SDL2-static)
endif()
# Screenshots and the icons are PNG files.
find_package(PNG REQUIRED)

# The key mapping is pure and tested without a display.
add_library(snirkel_sdl_keys STATIC console/sdl/key_map.cpp)
target_link_libraries(snirkel_sdl_keys PUBLIC snirkel_console SDL2::SDL2)

snirkel_sources(sdl_sources ${CMAKE_SOURCE_DIR}/console/sdl/*.cpp)
list(FILTER sdl_sources EXCLUDE REGEX ".*/key_map\\.cpp$")
# A file named NAME_win32.cpp stands in for NAME.cpp on Windows, and is left out elsewhere.
if(WIN32)
  foreach(variant IN LISTS sdl_sources)
    if(variant MATCHES "^(.*)_win32\\.cpp$")
      list(REMOVE_ITEM sdl_sources ${CMAKE_MATCH_1}.cpp)
    endif()
  endforeach()
else()
  list(FILTER sdl_sources EXCLUDE REGEX "_win32\\.cpp$")
endif()
add_library(snirkel_sdl STATIC ${sdl_sources})
target_link_libraries(snirkel_sdl PUBLIC snirkel_sdl_keys SDL2::SDL2 PNG::PNG)

if(NOT WIN32)
  include(cmake/Package.cmake)
endif()

# The same program without pacing, only to show what pacing saves (bench/pace_window.sh).
if(SNIRKEL_BENCH)
  add_executable(snirkel_unpaced app/main.cpp)
  target_compile_definitions(snirkel_unpaced PRIVATE SNIRKEL_UNPACED=1)
  target_link_libraries(snirkel_unpaced PRIVATE snirkel_app)
endif()
