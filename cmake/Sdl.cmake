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
  target_link_libraries(snirkel_unpaced PRIVATE snirkel_session snirkel_sdl)
endif()

# The real program in a real window: a private Xvfb, xdotool typing, Xlib reading pixels.
function(snirkel_window_tests)
  find_package(X11 REQUIRED)

  add_executable(snirkel_tone_probe tools/tone_probe/main.cpp)
  target_link_libraries(snirkel_tone_probe PRIVATE snirkel_sdl)

  snirkel_sources(window_test_sources ${CMAKE_SOURCE_DIR}/tests/window/*.cpp
                  ${CMAKE_SOURCE_DIR}/tests/support/temp_dir.cpp
                  ${CMAKE_SOURCE_DIR}/tests/support/text_screens.cpp)
  add_executable(snirkel_window_tests ${window_test_sources})
  target_link_libraries(snirkel_window_tests PRIVATE snirkel_sdl X11::X11 GTest::gtest
                                                     GTest::gtest_main)
  # The tests read the checkpoint file with the game's own reader.
  target_link_libraries(snirkel_window_tests PRIVATE snirkel_game)
  target_compile_definitions(snirkel_window_tests PRIVATE
      SNIRKEL_BINARY="$<TARGET_FILE:snirkel>"
      SNIRKEL_TONE_PROBE="$<TARGET_FILE:snirkel_tone_probe>"
      SNIRKEL_BUILD_DIR="${CMAKE_BINARY_DIR}"
      SNIRKEL_CMAKE="${CMAKE_COMMAND}"
      SNIRKEL_LEAK_SUPPRESSIONS="${CMAKE_SOURCE_DIR}/tests/window/third_party_leaks.supp")
  add_dependencies(snirkel_window_tests snirkel snirkel_tone_probe snirkel_icons)
  gtest_discover_tests(snirkel_window_tests DISCOVERY_TIMEOUT 60
                       PROPERTIES LABELS window TIMEOUT 120)

  # The program in play, measured (bench/pace_window.sh).
  if(SNIRKEL_BENCH)
    add_executable(snirkel_pace_probe tools/pace_probe/main.cpp tests/window/child_process.cpp
                                      tests/window/virtual_display.cpp tests/window/x_client.cpp)
    target_include_directories(snirkel_pace_probe PRIVATE ${CMAKE_SOURCE_DIR})
    target_link_libraries(snirkel_pace_probe PRIVATE X11::X11)
    target_compile_definitions(snirkel_pace_probe PRIVATE
        SNIRKEL_LEAK_SUPPRESSIONS="${CMAKE_SOURCE_DIR}/tests/window/third_party_leaks.supp")
  endif()
endfunction()
