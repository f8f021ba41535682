# Packages: `cpack -G DEB` and `-G TGZ` on Linux, a DMG with the self-contained bundle on macOS.
set(CPACK_PACKAGE_NAME cartwheel)
set(CPACK_PACKAGE_VENDOR "the Cartwheel developers")
set(CPACK_PACKAGE_CONTACT "the Cartwheel developers" CACHE STRING "Package maintainer")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "One-button launcher for the homebrew Nintendo 64 game Rivvet!64")
set(CPACK_PACKAGE_DESCRIPTION
    "The first press downloads the open-source emulator Ares and the game, checks both and \
starts the game; every later press plays at once. It also plays any Nintendo 64 ROM file.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_IGNORE_FILES "/build[^/]*/" "/\\\\.git/")

if(APPLE)
    set(CPACK_GENERATOR DragNDrop)
    set(CPACK_DMG_VOLUME_NAME Cartwheel)
else()
    set(CPACK_GENERATOR DEB TGZ)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SECTION games)
    set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}
 ${CPACK_PACKAGE_DESCRIPTION}")
    # The shared libraries come from dpkg-shlibdeps; what the program loads at run time by
    # name is listed here: the QML modules the window imports, the platform and SVG plugins,
    # the window's font, and the libraries opened by soname on first need (libarchive,
    # libplist, libcrypto: platform/LazyLibrary), which scripts/package-check.sh compares with
    # what the programs open. Qt Quick's own file dialog lists folders with
    # Qt.labs.folderlistmodel, which Debian's dialogs package does not pull in.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(cartwheel_runtime_packages
        qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript
        qml6-module-qtquick qml6-module-qtquick-window qml6-module-qtquick-templates
        qml6-module-qtquick-controls qml6-module-qtquick-layouts
        qml6-module-qtquick-dialogs qml6-module-qt-labs-folderlistmodel
        qt6-qpa-plugins libqt6svg6 fonts-comfortaa
        libarchive13 libplist3 libssl3)
    list(JOIN cartwheel_runtime_packages ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
    # The Wayland platform plugin; without it Qt falls back to X11 (XWayland).
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-wayland)
endif()

include(CPack)
