# Installing and packaging: `make package` (cpack) builds two Debian packages. `tarnwick` holds the
# programs, their manual pages, the desktop entry, the AppStream metainfo and the icons;
# `tarnwick-data` (architecture all) holds the location file made from the country database at
# build time, which the program depends on in exactly its own version.
include(GNUInstallDirs)

# The one maintainer and contact address: the control files, the changelog and the copyright file
# read it from here.
set(TARNWICK_MAINTAINER "Tarnwick developers <author@tarnwick.example.org>")
set(TARNWICK_HOMEPAGE "https://tarnwick.example.org/")

set(TARNWICK_PACKAGE_DIR ${CMAKE_BINARY_DIR}/package)

# The location file made from the country database. It is kept out of the program's folder so that
# the program run from the build tree looks for it in the data folders, as an installed one does.
set(TARNWICK_GEOIP_DATABASE /usr/share/GeoIP/GeoIP.dat)
set(TARNWICK_PACKAGED_LOCATION_FILE ${TARNWICK_PACKAGE_DIR}/wry.dll)
add_custom_command(
    OUTPUT ${TARNWICK_PACKAGED_LOCATION_FILE}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TARNWICK_PACKAGE_DIR}
    COMMAND tarnwick-mklocation --geoip ${TARNWICK_GEOIP_DATABASE} ${TARNWICK_PACKAGED_LOCATION_FILE}
    DEPENDS tarnwick-mklocation ${TARNWICK_GEOIP_DATABASE}
    COMMENT "Making the location file from the country database"
    VERBATIM)

# The changelog and the copyright files of both packages, with the maintainer filled in; the
# changelog compressed as Debian wants it (gzip -9n: no name, no time stamp).
find_program(GZIP_PROGRAM gzip REQUIRED)
foreach(package tarnwick tarnwick-data)
    configure_file(cmake/package/${package}.copyright.in ${TARNWICK_PACKAGE_DIR}/doc/${package}/copyright @ONLY)
endforeach()
configure_file(cmake/package/changelog.in ${TARNWICK_PACKAGE_DIR}/doc/changelog @ONLY)
add_custom_command(
    OUTPUT ${TARNWICK_PACKAGE_DIR}/doc/changelog.gz
    COMMAND ${GZIP_PROGRAM} -9nkf ${TARNWICK_PACKAGE_DIR}/doc/changelog
    DEPENDS ${TARNWICK_PACKAGE_DIR}/doc/changelog ${CMAKE_CURRENT_SOURCE_DIR}/cmake/package/changelog.in
    COMMENT "Compressing the package changelog"
    VERBATIM)

# The manual pages, made from each program's --help by help2man (its texts read as UTF-8) and
# compressed. The version is the project's, the one every program prints with --version.
find_program(HELP2MAN_PROGRAM help2man REQUIRED)
set(TARNWICK_MANUAL_PAGE_INCLUDE ${CMAKE_CURRENT_SOURCE_DIR}/cmake/package/manual-page.h2m)
set(TARNWICK_MANUAL_PAGES)
function(tarnwick_manual_page program name)
    set(page ${TARNWICK_PACKAGE_DIR}/man/${program}.1)
    add_custom_command(
        OUTPUT ${page}.gz
        COMMAND ${CMAKE_COMMAND} -E make_directory ${TARNWICK_PACKAGE_DIR}/man
        COMMAND ${HELP2MAN_PROGRAM} --locale=C.UTF-8 --no-info --include=${TARNWICK_MANUAL_PAGE_INCLUDE}
                --section=1 --version-string=${PROJECT_VERSION} --name=${name} --output=${page}
                $<TARGET_FILE:${program}>
        COMMAND ${GZIP_PROGRAM} -9nf ${page}
        DEPENDS ${program} ${TARNWICK_MANUAL_PAGE_INCLUDE}
        COMMENT "Making the manual page of ${program}"
        VERBATIM)
    set(TARNWICK_MANUAL_PAGES ${TARNWICK_MANUAL_PAGES} ${page}.gz PARENT_SCOPE)
endfunction()
tarnwick_manual_page(tarnwick "keep a list of public proxies, verify them and switch the desktop's proxy")
tarnwick_manual_page(tarnwick-cli "the command line of Tarnwick: list, import, verify and switch proxies")
tarnwick_manual_page(tarnwick-mklocation "make Tarnwick's IP location file from a country database")
tarnwick_manual_page(tarnwick-sitecheck "check Tarnwick's destination sites and list addresses without a proxy")

# The program's icon in every size a desktop asks for, drawn from the one scalable picture.
find_program(RSVG_CONVERT_PROGRAM rsvg-convert REQUIRED)
set(TARNWICK_ICON_SVG ${CMAKE_CURRENT_SOURCE_DIR}/res/icons/tarnwick.svg)
set(TARNWICK_ICON_SIZES 16 22 24 32 48 64 128 256)
set(TARNWICK_ICON_PNGS)
foreach(size IN LISTS TARNWICK_ICON_SIZES)
    set(png ${TARNWICK_PACKAGE_DIR}/icons/${size}x${size}/tarnwick.png)
    add_custom_command(
        OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${TARNWICK_PACKAGE_DIR}/icons/${size}x${size}
        COMMAND ${RSVG_CONVERT_PROGRAM} --width=${size} --height=${size} --output=${png} ${TARNWICK_ICON_SVG}
        DEPENDS ${TARNWICK_ICON_SVG}
        COMMENT "Drawing the ${size} px icon"
        VERBATIM)
    list(APPEND TARNWICK_ICON_PNGS ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps COMPONENT program)
endforeach()

add_custom_target(tarnwick_package_files ALL
    DEPENDS ${TARNWICK_PACKAGED_LOCATION_FILE} ${TARNWICK_PACKAGE_DIR}/doc/changelog.gz ${TARNWICK_MANUAL_PAGES}
            ${TARNWICK_ICON_PNGS})

install(TARGETS tarnwick-mklocation tarnwick-sitecheck RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
install(FILES res/tarnwick.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT program)
# The metainfo goes by its component ID, the reverse of the project's domain.
install(FILES res/tarnwick.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        RENAME org.example.tarnwick.metainfo.xml COMPONENT program)
install(FILES ${TARNWICK_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT program)
install(FILES ${TARNWICK_MANUAL_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT program)
# The completion of tarnwick-cli's commands and options, loaded by bash-completion on demand.
install(FILES res/tarnwick-cli.bash-completion DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME tarnwick-cli COMPONENT program)
install(FILES ${TARNWICK_PACKAGED_LOCATION_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/Tarnwick COMPONENT data)
foreach(package tarnwick tarnwick-data)
    if(package STREQUAL tarnwick)
        set(component program)
    else()
        set(component data)
    endif()
    install(FILES ${TARNWICK_PACKAGE_DIR}/doc/${package}/copyright ${TARNWICK_PACKAGE_DIR}/doc/changelog.gz
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL program data)
set(CPACK_PACKAGE_NAME tarnwick)
set(CPACK_PACKAGE_VENDOR Quillmoor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${TARNWICK_MAINTAINER}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${TARNWICK_HOMEPAGE}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

# Each description is one text whose first line is the synopsis: pieces given to set() would become
# a list, and a list reaches the control file with semicolons between its pieces.
set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME tarnwick)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SECTION net)
string(CONCAT CPACK_DEBIAN_PROGRAM_DESCRIPTION
    "keeps a list of public proxies, verifies them and switches the desktop's proxy\n"
    "塔恩维克 (Tarnwick) keeps a list of public proxy servers, fills it from\n"
    "downloaded proxy lists, verifies the proxies concurrently and switches the\n"
    "desktop's web proxy from a tiny floating window or the tray. Its interface\n"
    "is in Simplified Chinese.\n"
    "\n"
    "The package holds the desktop program, the command line tarnwick-cli, the\n"
    "location tool tarnwick-mklocation and the site check tarnwick-sitecheck.")
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_DEPENDS "tarnwick-data (= ${PROJECT_VERSION})")
# Chinese text needs a font that has it; the program runs without one, showing boxes. The dialogs'
# Song face is AR PL UMing, the rest of the interface takes a sans face; Qt's own texts (file
# dialogs, edit menus) are in Chinese with Qt's translations. On a Wayland desktop the program runs
# on Xwayland; without one it needs Qt's Wayland plugin.
set(CPACK_DEBIAN_PROGRAM_PACKAGE_RECOMMENDS "fonts-arphic-uming, fonts-wqy-microhei | fonts-noto-cjk, qt6-translations-l10n, qt6-wayland")
# The location tool remakes the location file from a newer country database with these.
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SUGGESTS "geoip-database, iso-codes")

set(CPACK_DEBIAN_DATA_PACKAGE_NAME tarnwick-data)
set(CPACK_DEBIAN_DATA_PACKAGE_SECTION net)
set(CPACK_DEBIAN_DATA_PACKAGE_ARCHITECTURE all)
string(CONCAT CPACK_DEBIAN_DATA_DESCRIPTION
    "IP location file of Tarnwick\n"
    "The location file of 塔恩维克 (Tarnwick), made from the GeoLite country\n"
    "database and the Chinese country names of iso-codes. It gives every proxy\n"
    "added without a description its country.\n"
    "\n"
    "This product includes GeoLite data created by MaxMind, available from\n"
    "http://maxmind.com/")
include(CPack)
