# Installing the game (the program, its menu entry, its icon, its AppStream metadata, its manual
# page, its changelog and its licence) and packing it as a Debian package with CPack: `cpack -G
# DEB` in the build tree. On Windows the game is the one .exe with a README, its licence and the
# notices of the runtime linked into it, packed both as a ZIP file (`cpack -G ZIP`) and as a
# per-user installer (`cpack -G NSIS`, Debian's nsis).
set(CPACK_PACKAGE_NAME quillomar-2048)
set(CPACK_PACKAGE_VENDOR "${QUILLOMAR_COPYRIGHT_HOLDER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
if(WIN32)
    install(TARGETS quillomar-2048 RUNTIME DESTINATION .)
    install(FILES ${CMAKE_CURRENT_LIST_DIR}/windows/README.txt DESTINATION .)
    install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
    if(MINGW)
        # The runtime's licences ask for their notices to travel with the program: they are taken
        # from the installed toolchain's own record of them, so they match what was linked.
        set(QUILLOMAR_MINGW_PACKAGE mingw-w64-x86-64-dev)
        set(mingw_copyright /usr/share/doc/${QUILLOMAR_MINGW_PACKAGE}/copyright)
        if(NOT EXISTS ${mingw_copyright})
            message(FATAL_ERROR "The notices of the MinGW-w64 runtime are missing: "
                                "${mingw_copyright} (Debian package ${QUILLOMAR_MINGW_PACKAGE}).")
        endif()
        file(READ ${mingw_copyright} QUILLOMAR_MINGW_NOTICES)
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${mingw_copyright})
        configure_file(${CMAKE_CURRENT_LIST_DIR}/windows/THIRD-PARTY-NOTICES.txt.in
                       ${CMAKE_BINARY_DIR}/THIRD-PARTY-NOTICES.txt @ONLY)
        install(FILES ${CMAKE_BINARY_DIR}/THIRD-PARTY-NOTICES.txt DESTINATION .)
    endif()
    set(CPACK_GENERATOR ZIP NSIS)
    set(CPACK_SYSTEM_NAME windows-x86_64)
    set(CPACK_STRIP_FILES ON)
    # The installer, from packaging/windows/NSIS.template.in: the game's name and icon, installed
    # for the current user under %LOCALAPPDATA%\Programs.
    set(CPACK_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR}/windows)
    set(CPACK_PACKAGE_INSTALL_DIRECTORY "${QUILLOMAR_PRODUCT_NAME}")
    set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY quillomar-2048)
    set(CPACK_NSIS_PACKAGE_NAME "${QUILLOMAR_PRODUCT_NAME}")
    set(CPACK_NSIS_DISPLAY_NAME "${QUILLOMAR_PRODUCT_NAME}")
    set(CPACK_NSIS_INSTALLED_ICON_NAME quillomar-2048.exe)
    set(CPACK_NSIS_MUI_ICON ${QUILLOMAR_ICON_FILE})
    set(CPACK_NSIS_MUI_UNIICON ${QUILLOMAR_ICON_FILE})
    set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
    include(CPack)
    return()
endif()
# Debian keeps games in /usr/games (and /usr/local/games for a local install), and their manual
# pages in section 6.
set(QUILLOMAR_INSTALL_GAMESDIR games CACHE PATH "Where the game is installed, below the prefix")
set(QUILLOMAR_APP_ID example.c_seed_0777ecdc.quillomar_2048)
install(TARGETS quillomar-2048 RUNTIME DESTINATION ${QUILLOMAR_INSTALL_GAMESDIR})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/${QUILLOMAR_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/${QUILLOMAR_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/quillomar-2048.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The manual page and the package's changelog go in compressed, as Debian keeps them; gzip -n
# leaves the name and time out, so the same sources give the same package.
set(packed_docs ${CMAKE_BINARY_DIR}/packed-docs)
file(MAKE_DIRECTORY ${packed_docs})
function(quillomar_gzip source packed)
    execute_process(COMMAND gzip -9nc ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${source}
                    OUTPUT_FILE ${packed_docs}/${packed} COMMAND_ERROR_IS_FATAL ANY)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                 ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${source})
endfunction()
quillomar_gzip(quillomar-2048.6 quillomar-2048.6.gz)
quillomar_gzip(debian/changelog changelog.gz)
install(FILES ${packed_docs}/quillomar-2048.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# Debian keeps a package's licence as usr/share/doc/PACKAGE/copyright.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quillomar-2048
        RENAME copyright)
install(FILES ${packed_docs}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quillomar-2048)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "sliding-tile puzzle on a 4 x 4 board")
# Debian's tools read the description as lines of at most 80 characters.
set(CPACK_PACKAGE_DESCRIPTION
    "Quillomar 2048 is a small desktop puzzle. The arrow keys or W, A, S and D\n\
slide every tile of a 4 x 4 board to one side; two equal tiles that meet\n\
become one of twice the value, and a new 2 or 4 appears after every move\n\
that changed the board. Reach a tile of 2048 to win.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER
    "Quillomar_2048 maintainers <maintainers@users.noreply.c-seed-0777ecdc.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_STRIP_FILES ON)
# Named by hand, as Debian 12 ships them, with the versions dpkg-shlibdeps asks of this binary;
# tests/package_test.sh checks the list against dpkg-shlibdeps. The tiles' font is a dependency
# of its own: the game asks for a Chinese face, and without one the digits fall back to a Latin
# sans that runs wider.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libc6 (>= 2.34), libgcc-s1 (>= 3.0), libstdc++6 (>= 11), libqt6core6 (>= 6.4.0), \
libqt6gui6 (>= 6.2.0), libqt6widgets6 (>= 6.1.2), libxcb1, libxcb-shape0, libxcb-xkb1, fonts-wqy-microhei")
# Message-box buttons in the player's language, where Qt has a translation.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
include(CPack)
