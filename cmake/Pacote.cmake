# `cpack -G DEB` in the build directory makes the Debian package of what
# `cmake --install` installs.
set(CPACK_PACKAGE_NAME tramaldo)
set(CPACK_PACKAGE_VENDOR "The Tramaldo authors")
set(CPACK_PACKAGE_CONTACT "The Tramaldo authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION "Tramaldo translates a pharmacy system's fixed-width file of controlled-medicine
movements, inventory or query into ANVISA's SNGPC XML message, zips it and submits
it to the agency's SOAP service, and writes the answer to a result file.
tramaldo-sandbox is a local stand-in of the service, for tests.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Runtime dependencies from the linked libraries, as dpkg-shlibdeps (dpkg-dev) finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
