# Installing and packaging: `make package` (cpack) builds a Debian package that installs the
# program, its desktop entry and icons, the location tool and a location file made from the
# country database at build time.
include(GNUInstallDirs)

# The location file made from the country database. It is kept out of the program's folder so that
# the program run from the build tree looks for it in the data folders, as an installed one does.
set(TARNWICK_GEOIP_DATABASE /usr/share/GeoIP/GeoIP.dat)
set(TARNWICK_PACKAGED_LOCATION_FILE ${CMAKE_BINARY_DIR}/package/wry.dll)
add_custom_command(
    OUTPUT ${TARNWICK_PACKAGED_LOCATION_FILE}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/package
    COMMAND tarnwick-mklocation --geoip ${TARNWICK_GEOIP_DATABASE} ${TARNWICK_PACKAGED_LOCATION_FILE}
    DEPENDS tarnwick-mklocation ${TARNWICK_GEOIP_DATABASE}
    COMMENT "Making the location file from the country database"
    VERBATIM)
add_custom_target(tarnwick_location_file ALL DEPENDS ${TARNWICK_PACKAGED_LOCATION_FILE})

install(TARGETS tarnwick-mklocation tarnwick-sitecheck RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES res/tarnwick.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES res/icons/128.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps RENAME tarnwick.png)
install(FILES res/icons/128@2x.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps
        RENAME tarnwick.png)
install(FILES ${TARNWICK_PACKAGED_LOCATION_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/Tarnwick)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarnwick)
set(CPACK_PACKAGE_VENDOR Quillmoor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Tarnwick developers <tarnwick@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keeps a list of public proxies, verifies them and switches the desktop's proxy")
# One text: pieces given to set() would become a list, and a list reaches the control file with
# semicolons between its pieces.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "塔恩维克 (Tarnwick) keeps a list of public proxy servers, fills it from downloaded proxy lists, "
    "verifies the proxies concurrently and switches the desktop's web proxy from a tiny floating "
    "window or the tray. Its interface is in Simplified Chinese. The package holds a location file "
    "made from the GeoIP country database, so every proxy shows its country.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Chinese text needs a font that has it; the program runs without one, showing boxes. The dialogs'
# Song face is AR PL UMing, the rest of the interface takes a sans face; Qt's own texts (file
# dialogs, edit menus) are in Chinese with Qt's translations.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-arphic-uming, fonts-wqy-microhei | fonts-noto-cjk, qt6-translations-l10n")
# The location tool remakes the location file from a newer country database with these.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "geoip-database, iso-codes")
include(CPack)
