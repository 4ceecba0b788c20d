# What `cmake --install` lays out and what `cpack -G DEB` packs: the window and the command line,
# their read-only files in share/kestrun (found there by platform/program_folder), the desktop
# entry, AppStream metainfo, icons, man pages and the udev rule that lets the user at the seat open
# the stopwatch clip and the watch's serial bridge. The simulators and developer tools stay out.
include(GNUInstallDirs)

# Installing and packing take what the build made; they never start a whole build of their own
# (the package test runs beside the other tests of a finished build).
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(KESTRUN_APP_ID "com.velmora.Kestrun")
set(KESTRUN_HOMEPAGE "https://kestrun.example.org" CACHE STRING
    "Home page named in the AppStream metainfo (screenshots are under it)")
set(KESTRUN_MAINTAINER "Kestrun developers <kestrun@example.org>" CACHE STRING
    "Maintainer field of the Debian package")
set(KESTRUN_LICENSE "LicenseRef-proprietary" CACHE STRING "SPDX licence of the program")
set(KESTRUN_RELEASE_DATE "2026-12-12")

set(_data ${PROJECT_SOURCE_DIR}/data)
# Fixed, not DATADIR: the installed program looks for <prefix>/share/kestrun beside its bin/.
set(_share_kestrun share/kestrun)

if(TARGET kestrun AND NOT KESTRUN_SANITIZE)
    install(TARGETS kestrun RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(TARGETS kestrun-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The map's tile downloads, loaded by the window only when the first tile is wanted.
if(TARGET kestrun_tiles)
    install(TARGETS kestrun_tiles LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/kestrun)
endif()

install(DIRECTORY ${PROJECT_SOURCE_DIR}/Lang/ DESTINATION ${_share_kestrun}/Lang
        FILES_MATCHING PATTERN "*.ini")
if(EXISTS ${PROJECT_SOURCE_DIR}/HtmlHelp)
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/HtmlHelp/ DESTINATION ${_share_kestrun}/HtmlHelp)
endif()

# The entry is named as the window announces itself (QGuiApplication::desktopFileName), so the
# desktop finds its icon and name for the running window.
install(FILES ${_data}/kestrun.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${_data}/${KESTRUN_APP_ID}.metainfo.xml.in
               ${CMAKE_CURRENT_BINARY_DIR}/data/${KESTRUN_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/data/${KESTRUN_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

foreach(_size 48 64 128 256)
    install(FILES ${_data}/icons/hicolor/${_size}x${_size}/apps/kestrun.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps)
endforeach()
if(EXISTS ${PROJECT_SOURCE_DIR}/src/app/resources/kestrun.svg)
    install(FILES ${PROJECT_SOURCE_DIR}/src/app/resources/kestrun.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()

# udev reads <prefix>/lib/udev/rules.d for /usr and /usr/local alike, whatever the libdir.
install(FILES ${_data}/60-kestrun.rules DESTINATION lib/udev/rules.d)

# Man pages go in compressed, as Debian expects them.
find_program(KESTRUN_GZIP gzip REQUIRED)
set(_man_pages)
foreach(_page kestrun.1 kestrun-cli.1)
    set(_compressed ${CMAKE_CURRENT_BINARY_DIR}/data/${_page}.gz)
    add_custom_command(OUTPUT ${_compressed}
        COMMAND ${KESTRUN_GZIP} -9 -n -c ${_data}/${_page} > ${_compressed}
        DEPENDS ${_data}/${_page} VERBATIM)
    list(APPEND _man_pages ${_compressed})
endforeach()
add_custom_target(kestrun_man_pages ALL DEPENDS ${_man_pages})
install(FILES ${_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Debian package: `cpack -G DEB` in the build folder makes kestrun_<version>_amd64.deb.
set(CPACK_PACKAGE_NAME kestrun)
set(CPACK_PACKAGE_VENDOR Velmora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${KESTRUN_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "companion of a lap stopwatch and a GPS watch")
set(CPACK_PACKAGE_DESCRIPTION
    "Kestrun downloads the sessions of a lap stopwatch through its USB clip, files each one as a\n"
    "workout in a per-user library sorted by activity, year and month, and shows, exports and\n"
    "imports workouts. kestrun-cli runs the same downloads, imports and exports without a window.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${KESTRUN_HOMEPAGE})
# The libraries come from the binaries; the Qt platform plugins are loaded at run time, so no
# binary names them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${_data}/debian/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_GENERATOR DEB)
set(CPACK_SOURCE_IGNORE_FILES "/build/;/\\.git/")
include(CPack)
