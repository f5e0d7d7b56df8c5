# Installing the game (the program, its menu entry and its icon) and packing it as a Debian package
# with CPack: `cpack -G DEB` in the build tree. On Windows the game is the one .exe, packed in a
# ZIP file: `cpack -G ZIP`.
if(WIN32)
    install(TARGETS quillomar-2048 RUNTIME DESTINATION .)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_NAME quillomar-2048)
    set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
    set(CPACK_SYSTEM_NAME windows-x86_64)
    set(CPACK_STRIP_FILES ON)
    include(CPack)
    return()
endif()
install(TARGETS quillomar-2048 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/quillomar-2048.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/quillomar-2048.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillomar-2048)
set(CPACK_PACKAGE_VENDOR "Quillomar_2048 maintainers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "sliding-tile puzzle on a 4 x 4 board")
set(CPACK_PACKAGE_DESCRIPTION
    "Quillomar 2048 is a small desktop puzzle. The arrow keys or W, A, S and D slide every tile \
of a 4 x 4 board to one side; two equal tiles that meet become one of twice the value, and a \
new 2 or 4 appears after every move that changed the board. Reach a tile of 2048 to win.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER
    "Quillomar_2048 maintainers <maintainers@users.noreply.c-seed-0777ecdc.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Named by hand, as Debian 12 ships them, with the versions dpkg-shlibdeps asks of this binary;
# tests/package_test.sh checks the list against dpkg-shlibdeps. The tiles' font is a dependency
# of its own: the game asks for a Chinese face, and without one the digits fall back to a Latin
# sans that runs wider.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libc6 (>= 2.34), libgcc-s1 (>= 3.0), libstdc++6 (>= 11), libqt6core6 (>= 6.4.0), \
libqt6gui6 (>= 6.2.0), libqt6widgets6 (>= 6.1.2), libxcb1, libxcb-xkb1, fonts-wqy-microhei")
# Message-box buttons in the player's language, where Qt has a translation.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
include(CPack)
