# `make package` (or `cpack` in the build folder): a Debian package of the
# install tree. Its library dependencies are computed from the binaries by
# dpkg-shlibdeps; what the binaries load at run time without linking (the GL
# driver through libepoxy, the certificate store through libcurl) is named here.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "veldar")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Veldar ve Zımral")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "card game about running a football club, in Turkish")
set(CPACK_PACKAGE_CONTACT "Veldar ve Zımral <oyun@veldar.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES TRUE)
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/package")

set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://updates.veldar.example/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1, ca-certificates")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
# CPack puts the summary first and indents these lines under it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Veldar ve Zımral is a single-player decision-card game: create a coach, sign
with one of four clubs and survive the seasons. Every card puts a situation
with two answers, and every answer moves the fans, the budget, the squad and
the board. Every text of the game is in Turkish.

The package holds the game (veldar) and its tools: the rules console
(veldar-rules), the balance simulator (veldar-sim) and the content patch
tool (veldar-ota).")

include(CPack)
