# The Debian package: scripts/package.sh builds build/quiravel_<version>_<arch>.deb with
# "cpack -G DEB". Its dependencies come from dpkg-shlibdeps.

# The contact and the licence (QV_CONTACT, QV_LICENSE, QV_LICENSE_TEXT) are set in
# cmake/Identity.cmake, before data/ configures the metadata that names them.

# Documentation of the package: the copyright file and a compressed changelog.
set(qv_doc ${CMAKE_BINARY_DIR}/package-doc)
configure_file(${PROJECT_SOURCE_DIR}/data/linux/copyright.in ${qv_doc}/copyright @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/data/linux/changelog.in ${qv_doc}/changelog @ONLY)
execute_process(COMMAND ${GZIP_EXECUTABLE} -9 -n -c ${qv_doc}/changelog OUTPUT_FILE ${qv_doc}/changelog.gz)
install(FILES ${qv_doc}/copyright ${qv_doc}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quiravel)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quiravel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Quiravel developers")
set(CPACK_PACKAGE_CONTACT ${QV_CONTACT})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "catalogue of guitar tablature files")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Quiravel catalogues the guitar tablature files of up to 20 folders: it\n"
    "reads the header of every Guitar Pro 1-6, PowerTab, TuxGuitar and TablEdit\n"
    "file and keeps title, artist, album, year, words, music, path, size and\n"
    "date in an SQLite catalogue. The desktop program browses the catalogue by\n"
    "artist, album or folder, searches it, exports it to MS Access, MS Excel,\n"
    "XML or HTML and archives tablature files into Zip files; quiravel-cli\n"
    "does the same from a terminal.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://quiravel.org/")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Open Tablature, Open Folder and the help pages go through the desktop's default handlers.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_THREADS 1)
include(CPack)
