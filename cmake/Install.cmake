# The installed layout beyond the programs and share/ballvane (Resources.cmake): desktop
# entry, AppStream metainfo, themed icons, manual pages and shell completion. Any prefix
# works, because the programs find ../share/ballvane from their own location.
if(NOT CMAKE_INSTALL_BINDIR STREQUAL "bin" OR NOT CMAKE_INSTALL_DATADIR STREQUAL "share")
  message(FATAL_ERROR "The programs look for their resources in ../share/ballvane; "
                      "keep CMAKE_INSTALL_BINDIR=bin and CMAKE_INSTALL_DATADIR=share.")
endif()

# The same names as the application's own release information. The desktop entry and the
# icon carry the program's name, which is also the window's X11 class and Wayland app id,
# so desktops match the running window to its entry without help from the program.
set(BALLVANE_APP_ID "com.orrinwick.ballvane")
set(BALLVANE_DESKTOP_ID "ballvane")
set(BALLVANE_DISPLAY_NAME "Ballvane AI Pro")
set(BALLVANE_PUBLISHER "Orrinwick")
set(BALLVANE_HOMEPAGE "https://orrinwick.com/ballvane" CACHE STRING "The project's home page")
set(BALLVANE_SCREENSHOT_URL "${BALLVANE_HOMEPAGE}/screenshots" CACHE STRING
    "Where the images of docs/screenshots are published, for the AppStream metainfo")

# The shipped release feed describes this version: its date and notes feed the metainfo,
# the manual pages and the package changelog.
function(bv_xml_escape out text)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

file(READ "${PROJECT_SOURCE_DIR}/release_feed.json" BALLVANE_RELEASE_FEED)
set(BALLVANE_RELEASE_DATE "")
set(BALLVANE_METAINFO_RELEASES "")
string(JSON _release_count ERROR_VARIABLE _feed_error LENGTH "${BALLVANE_RELEASE_FEED}" releases)
if(NOT _feed_error AND _release_count GREATER 0)
  math(EXPR _last "${_release_count} - 1")
  foreach(i RANGE ${_last})
    string(JSON _version ERROR_VARIABLE _error GET "${BALLVANE_RELEASE_FEED}" releases ${i} version)
    if(_error OR NOT _version STREQUAL BALLVANE_VERSION)
      continue()
    endif()
    string(JSON BALLVANE_RELEASE_DATE ERROR_VARIABLE _error GET "${BALLVANE_RELEASE_FEED}" releases ${i} released_at)
    if(_error)
      set(BALLVANE_RELEASE_DATE "")
      break()
    endif()
    set(_items "")
    string(JSON _note_count ERROR_VARIABLE _error LENGTH "${BALLVANE_RELEASE_FEED}" releases ${i} notes)
    if(NOT _error AND _note_count GREATER 0)
      math(EXPR _last_note "${_note_count} - 1")
      foreach(n RANGE ${_last_note})
        string(JSON _note GET "${BALLVANE_RELEASE_FEED}" releases ${i} notes ${n})
        bv_xml_escape(_note "${_note}")
        string(APPEND _items "          <li>${_note}</li>\n")
      endforeach()
    endif()
    set(BALLVANE_METAINFO_RELEASES "  <releases>\n    <release version=\"${BALLVANE_VERSION}\" date=\"${BALLVANE_RELEASE_DATE}\">\n")
    if(_items)
      string(APPEND BALLVANE_METAINFO_RELEASES "      <description>\n        <ul>\n${_items}        </ul>\n      </description>\n")
    endif()
    string(APPEND BALLVANE_METAINFO_RELEASES "    </release>\n  </releases>")
    break()
  endforeach()
endif()

set(BALLVANE_DESKTOP_DIR "${CMAKE_BINARY_DIR}/desktop")
configure_file("${PROJECT_SOURCE_DIR}/packaging/linux/ballvane.desktop.in"
               "${BALLVANE_DESKTOP_DIR}/${BALLVANE_DESKTOP_ID}.desktop" @ONLY)
configure_file("${PROJECT_SOURCE_DIR}/packaging/linux/ballvane.metainfo.xml.in"
               "${BALLVANE_DESKTOP_DIR}/${BALLVANE_APP_ID}.metainfo.xml" @ONLY)
install(FILES "${BALLVANE_DESKTOP_DIR}/${BALLVANE_DESKTOP_ID}.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${BALLVANE_DESKTOP_DIR}/${BALLVANE_APP_ID}.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")

# Rendered by scripts/render_assets.sh; 256 and 512 px are the app's own icon and logo.
set(_icons "${PROJECT_SOURCE_DIR}/packaging/linux/icons")
foreach(size 16 22 24 32 48 64 128)
  install(FILES "${_icons}/${size}.png" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps"
          RENAME "${BALLVANE_DESKTOP_ID}.png")
endforeach()
install(FILES "${PROJECT_SOURCE_DIR}/assets/Icon.png" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps"
        RENAME "${BALLVANE_DESKTOP_ID}.png")
install(FILES "${PROJECT_SOURCE_DIR}/assets/logo.png" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/512x512/apps"
        RENAME "${BALLVANE_DESKTOP_ID}.png")
install(FILES "${PROJECT_SOURCE_DIR}/assets/src/logo.svg" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps"
        RENAME "${BALLVANE_DESKTOP_ID}.svg")

# Manual pages and completion come from ballvane-cli's own --help texts.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(BALLVANE_MANUAL_DIR "${CMAKE_BINARY_DIR}/manual")
set(_manual_outputs
  "${BALLVANE_MANUAL_DIR}/ballvane-cli.1" "${BALLVANE_MANUAL_DIR}/ballvane.1"
  "${BALLVANE_MANUAL_DIR}/ballvane-cli.1.gz" "${BALLVANE_MANUAL_DIR}/ballvane.1.gz"
  "${BALLVANE_MANUAL_DIR}/ballvane-cli.bash")
add_custom_command(
  OUTPUT ${_manual_outputs}
  COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/scripts/make_manual.py"
          --cli "$<TARGET_FILE:ballvane-cli>" --version "${BALLVANE_VERSION}"
          --date "${BALLVANE_RELEASE_DATE}" --out "${BALLVANE_MANUAL_DIR}"
  DEPENDS ballvane-cli "${PROJECT_SOURCE_DIR}/scripts/make_manual.py"
  COMMENT "Writing the manual pages and shell completion from ballvane-cli --help"
  VERBATIM)
add_custom_target(bv_manual ALL DEPENDS ${_manual_outputs})
install(FILES "${BALLVANE_MANUAL_DIR}/ballvane-cli.1.gz" "${BALLVANE_MANUAL_DIR}/ballvane.1.gz"
        DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES "${BALLVANE_MANUAL_DIR}/ballvane-cli.bash" DESTINATION "${CMAKE_INSTALL_DATADIR}/bash-completion/completions"
        RENAME ballvane-cli)

# The headless watcher as a systemd user timer: systemctl --user enable --now ballvane-watch.timer
install(FILES "${PROJECT_SOURCE_DIR}/packaging/linux/systemd/ballvane-watch.service"
              "${PROJECT_SOURCE_DIR}/packaging/linux/systemd/ballvane-watch.timer"
        DESTINATION "lib/systemd/user")
