# `make package`: a Debian package of the installed layout (Install.cmake), built by CPack.
set(BALLVANE_MAINTAINER "Orrinwick <ballvane@orrinwick.com>" CACHE STRING "Maintainer of the Debian package")
set(BALLVANE_DEB_REVISION "1" CACHE STRING "Debian revision of the package")

# Debian requires a copyright file and a changelog in the package's doc folder.
set(_doc_dir "${CMAKE_BINARY_DIR}/doc")
configure_file("${PROJECT_SOURCE_DIR}/packaging/linux/copyright.in" "${_doc_dir}/copyright" @ONLY)
add_custom_command(
  OUTPUT "${_doc_dir}/changelog.Debian.gz"
  COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/scripts/make_debian_changelog.py"
          "${PROJECT_SOURCE_DIR}/release_feed.json" ballvane "${BALLVANE_DEB_REVISION}" "${BALLVANE_MAINTAINER}"
          "${_doc_dir}/changelog.Debian.gz"
  DEPENDS "${PROJECT_SOURCE_DIR}/release_feed.json" "${PROJECT_SOURCE_DIR}/scripts/make_debian_changelog.py"
  COMMENT "Writing the package changelog from the release feed"
  VERBATIM)
add_custom_target(bv_changelog ALL DEPENDS "${_doc_dir}/changelog.Debian.gz")
install(FILES "${_doc_dir}/copyright" "${_doc_dir}/changelog.Debian.gz" DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/ballvane")
# The package is published by its maker, not uploaded to Debian, so it closes no ITP bug.
install(FILES "${PROJECT_SOURCE_DIR}/packaging/linux/lintian-overrides" DESTINATION "${CMAKE_INSTALL_DATADIR}/lintian/overrides"
        RENAME ballvane)

# Debian's own hardening for the packaged build: fortified libc calls and immediate binding.
target_compile_definitions(bv_options INTERFACE $<$<CONFIG:Release>:_FORTIFY_SOURCE=2>)
target_link_options(bv_options INTERFACE $<$<CONFIG:Release>:LINKER:-z,relro,-z,now>)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ballvane)
set(CPACK_PACKAGE_VENDOR "${BALLVANE_PUBLISHER}")
set(CPACK_PACKAGE_VERSION "${BALLVANE_VERSION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "lottery lines and draw insights for the five Australian games")
set(CPACK_PACKAGE_DESCRIPTION
    "Ballvane AI Pro generates scored prediction lines and system games for\n"
    "Saturday Lotto, Weekday Windfall, Oz Lotto, Powerball and Set for Life from\n"
    "each game's draw history, explains every run in Draw DNA cards and analytics\n"
    "charts, checks a typed line against the history and the latest official draw,\n"
    "and keeps a vault of saved lines that it checks against every new official\n"
    "result.\n"
    "\n"
    "The package holds the desktop program, ballvane, and its command-line\n"
    "companion, ballvane-cli, which runs the same operations on the same per-user\n"
    "workspace.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE "${BALLVANE_DEB_REVISION}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${BALLVANE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${BALLVANE_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Beyond the linked libraries: Qt's platform plugins draw the window, and Liberation Sans
# stands in for the interface font, Arial.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
