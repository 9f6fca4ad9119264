# The browser build: the same game on the browser's host (host/web), linked into one
# self-contained HTML page. Debian's emscripten has no ports, so the glue is our own.

# The shell carries the version and the game's own icon, drawn by the desktop's icon tool.
set(web_icon_sizes 16 32 64)
set(web_icon_folder ${CMAKE_BINARY_DIR}/icons)
snirkel_host_tool(snirkel_icon ${CMAKE_BINARY_DIR}/build_machine/snirkel_icon
                  SOURCES tools/icon/main.cpp picture/indexed_png.cpp
                  DEPENDS ${CMAKE_SOURCE_DIR}/machine/screen.h
                          ${CMAKE_SOURCE_DIR}/picture/indexed_png.h
                  LIBS -lpng)
set(web_shell ${CMAKE_BINARY_DIR}/shell.html)
add_custom_command(
  OUTPUT ${web_shell}
  COMMAND ${CMAKE_BINARY_DIR}/build_machine/snirkel_icon ${web_icon_folder} ${web_icon_sizes}
  COMMAND ${CMAKE_COMMAND} -DSHELL_IN=${CMAKE_SOURCE_DIR}/web/shell.html -DSHELL_OUT=${web_shell}
          -DVERSION=${PROJECT_VERSION} -DICON_FOLDER=${web_icon_folder}
          "-DICON_SIZES=${web_icon_sizes}" -P ${CMAKE_SOURCE_DIR}/cmake/WebShell.cmake
  DEPENDS snirkel_icon ${CMAKE_BINARY_DIR}/build_machine/snirkel_icon ${CMAKE_SOURCE_DIR}/web/shell.html
          ${CMAKE_SOURCE_DIR}/cmake/WebShell.cmake
  COMMENT "Writing the page's shell with its icons"
  VERBATIM)
add_custom_target(snirkel_shell DEPENDS ${web_shell})
set(web_page ${CMAKE_SOURCE_DIR}/web/page.js)
set(web_touch ${CMAKE_SOURCE_DIR}/web/touch.js)
set(web_pad ${CMAKE_SOURCE_DIR}/web/pad.js)
add_executable(snirkel ${CMAKE_SOURCE_DIR}/app/web_main.cpp)
target_link_libraries(snirkel PRIVATE snirkel_app_common snirkel_replay snirkel_web)
set_target_properties(snirkel PROPERTIES SUFFIX ".html" LINK_DEPENDS "${web_shell};${web_page};${web_touch};${web_pad}")
add_dependencies(snirkel snirkel_shell)
target_link_options(snirkel PRIVATE
  -fexceptions
  # A separate .wasm does not load from file://, so the module travels inside the page.
  -sSINGLE_FILE=1
  # Debian's emscripten calls its HTML minifier wrongly; the page is small as it is.
  -sMINIFY_HTML=0
  -sENVIRONMENT=web
  -lidbfs.js
  # The page hands the module a replay's bytes in its own memory.
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free
  --shell-file ${web_shell}
  # Each file its own option: CMake would fold a repeated flag into one.
  "SHELL:--pre-js ${web_touch}"
  "SHELL:--pre-js ${web_pad}"
  "SHELL:--pre-js ${web_page}")
