# The Debian package (CPack DEB): the program, its desktop entry, icons,
# manual page and copyright. Name, version and identifier come from
# config/app.json, so the package and the program never disagree.
# Built by scripts/package into build/corvello_<version>_<arch>.deb.
include(GNUInstallDirs)

set(PACKAGING_DIR ${PROJECT_SOURCE_DIR}/config/packaging)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/config/app.json)
file(READ ${PROJECT_SOURCE_DIR}/config/app.json APP_JSON)
string(JSON CORVELLO_PRODUCT_NAME GET "${APP_JSON}" productName)
string(JSON CORVELLO_VERSION GET "${APP_JSON}" version)
string(JSON CORVELLO_IDENTIFIER GET "${APP_JSON}" identifier)

set(CORVELLO_MAINTAINER "Corvello maintainers <maintainers@corvello.invalid>"
    CACHE STRING "Maintainer field of the Debian package")

# --- files made at build time ---------------------------------------------------
set(PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
configure_file(${PACKAGING_DIR}/com.corvello.desktop.desktop.in
               ${PACKAGING_OUT}/${CORVELLO_IDENTIFIER}.desktop @ONLY)
configure_file(${PACKAGING_DIR}/corvello.1.in ${PACKAGING_OUT}/corvello.1 @ONLY)
configure_file(${PACKAGING_DIR}/changelog.in ${PACKAGING_OUT}/changelog @ONLY)

# Debian wants manual pages and changelogs gzipped at maximum compression,
# without a name or time stamp in the header.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(GZIPPED)
foreach(name corvello.1 changelog)
  add_custom_command(
    OUTPUT ${PACKAGING_OUT}/${name}.gz
    COMMAND ${GZIP_PROGRAM} -9nkf ${PACKAGING_OUT}/${name}
    DEPENDS ${PACKAGING_OUT}/${name}
    VERBATIM)
  list(APPEND GZIPPED ${PACKAGING_OUT}/${name}.gz)
endforeach()
add_custom_target(corvello_packaging_files ALL DEPENDS ${GZIPPED})

# --- what the package installs ----------------------------------------------------
install(TARGETS corvello RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PACKAGING_OUT}/${CORVELLO_IDENTIFIER}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(icon IN ITEMS "32x32.png;32x32" "128x128.png;128x128" "128x128@2x.png;256x256")
  list(GET icon 0 source)
  list(GET icon 1 size)
  install(FILES ${PROJECT_SOURCE_DIR}/config/icons/${source}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps
          RENAME ${CORVELLO_IDENTIFIER}.png)
endforeach()
install(FILES ${PACKAGING_OUT}/corvello.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PACKAGING_DIR}/copyright ${PACKAGING_OUT}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/corvello)

# --- the package ---------------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvello)
set(CPACK_PACKAGE_VERSION ${CORVELLO_VERSION})
set(CPACK_PACKAGE_VENDOR "${CORVELLO_PRODUCT_NAME}")
set(CPACK_PACKAGE_CONTACT "${CORVELLO_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "point of sale and back office for businesses that charge GST")
set(CPACK_PACKAGE_DESCRIPTION
    "A desktop point-of-sale and back-office application for small Indian\n"
    "businesses that charge GST: billing with CGST, SGST, IGST and cess,\n"
    "receipts and tax invoices, held bills and returns, stock and barcode\n"
    "labels, customers and vendors, purchases and purchase orders, annual\n"
    "maintenance contracts, tasks and team chat, and reports.\n"
    "\n"
    "Each user's data is kept in one SQLite database in their own data folder.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
include(CPack)
