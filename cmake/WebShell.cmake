# Writes the page's shell with the version and the game's icons as data URLs; run by
# cmake -P at build time, once the icons are drawn.
# In: SHELL_IN, SHELL_OUT, VERSION, ICON_FOLDER, ICON_SIZES (a list).
set(SNIRKEL_VERSION ${VERSION})
set(SNIRKEL_ICON_LINKS "")
foreach(size IN LISTS ICON_SIZES)
  file(READ ${ICON_FOLDER}/${size}x${size}/apps/snirkel.png bytes HEX)
  # A data URL may carry its bytes percent-escaped: no base64 needed.
  string(REGEX REPLACE "(..)" "%\\1" escaped "${bytes}")
  string(APPEND SNIRKEL_ICON_LINKS
         "<link rel=\"icon\" type=\"image/png\" sizes=\"${size}x${size}\" href=\"data:image/png,${escaped}\">\n")
endforeach()
configure_file(${SHELL_IN} ${SHELL_OUT} @ONLY)
