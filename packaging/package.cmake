# The Debian package (CPack's DEB generator over the install rules) and what it carries besides
# the program: manual pages, PNG renderings of the icon, the AppStream metainfo, the copyright
# file and the changelog. Everything is generated under ${CMAKE_BINARY_DIR}/packaging.
#
#   cmake --build build --target package   ->  build/sovel_<version>_amd64.deb

# The release these files describe; the version itself is project()'s.
set(SOVEL_RELEASE_DATE 2026-12-17)
set(SOVEL_MAINTAINER "Sovel developers <sovel@example.org>")
set(SOVEL_HOMEPAGE "https://sovel.example.org/")
set(SOVEL_METAINFO_ID org.example.sovel)
# Licences of the package as a whole (SPDX): our code, the FreeDict word list, the WordNet
# dictionary and the font embedded in the program; the copyright file has the details.
set(SOVEL_PROJECT_LICENSE "MIT AND GPL-2.0-or-later AND LicenseRef-WordNet-3.0 AND OFL-1.1")

set(pkg_src ${CMAKE_CURRENT_LIST_DIR})
set(pkg_out ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${pkg_out})

find_program(SOVEL_SCDOC scdoc)
find_program(SOVEL_RSVG_CONVERT rsvg-convert)
if(NOT SOVEL_SCDOC OR NOT SOVEL_RSVG_CONVERT)
    message(FATAL_ERROR "scdoc and rsvg-convert are missing: install scdoc and librsvg2-bin "
                        "(bash tools/install-deps.sh)")
endif()

# Manual pages: scdoc sources with the version filled in, dated with the release, installed
# gzipped.
execute_process(COMMAND date -u -d "${SOVEL_RELEASE_DATE} 12:00" +%s
                OUTPUT_VARIABLE SOVEL_RELEASE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
set(man_pages)
foreach(page sovel sovel-launcher sovel-data)
    configure_file(${pkg_src}/man/${page}.1.scd ${pkg_out}/${page}.1.scd @ONLY)
    add_custom_command(
        OUTPUT ${pkg_out}/${page}.1.gz
        COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${SOVEL_RELEASE_EPOCH}
                sh -c "\"$0\" <\"$1\" >\"$2\" && gzip -9nf \"$2\"" ${SOVEL_SCDOC}
                ${pkg_out}/${page}.1.scd ${pkg_out}/${page}.1
        DEPENDS ${pkg_out}/${page}.1.scd
        COMMENT "Writing the manual page ${page}(1)"
        VERBATIM)
    list(APPEND man_pages ${pkg_out}/${page}.1.gz)
    install(FILES ${pkg_out}/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

# The icon rendered at the sizes desktops ask for most.
set(icons)
foreach(size 48 64 128 256)
    set(png ${pkg_out}/icons/${size}x${size}/sovel.png)
    add_custom_command(
        OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${pkg_out}/icons/${size}x${size}
        COMMAND ${SOVEL_RSVG_CONVERT} -w ${size} -h ${size} -o ${png}
                ${PROJECT_SOURCE_DIR}/app/sovel.svg
        DEPENDS ${PROJECT_SOURCE_DIR}/app/sovel.svg
        COMMENT "Rendering the icon at ${size} px"
        VERBATIM)
    list(APPEND icons ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# AppStream metainfo, copyright and changelog.
configure_file(${pkg_src}/sovel.metainfo.xml ${pkg_out}/${SOVEL_METAINFO_ID}.metainfo.xml @ONLY)
install(FILES ${pkg_out}/${SOVEL_METAINFO_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
execute_process(COMMAND date -u -R -d "${SOVEL_RELEASE_DATE} 12:00"
                OUTPUT_VARIABLE SOVEL_CHANGELOG_DATE OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
configure_file(${pkg_src}/changelog ${pkg_out}/changelog @ONLY)
add_custom_command(
    OUTPUT ${pkg_out}/changelog.gz
    COMMAND gzip -9nkf ${pkg_out}/changelog
    DEPENDS ${pkg_out}/changelog
    COMMENT "Compressing the changelog"
    VERBATIM)
install(FILES ${pkg_src}/copyright ${pkg_out}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/sovel)

add_custom_target(sovel_packaging ALL DEPENDS ${man_pages} ${icons} ${pkg_out}/changelog.gz)

# CPack: one binary package for this machine's architecture, its dependencies found by
# dpkg-shlibdeps from the installed programs.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sovel)
set(CPACK_PACKAGE_VENDOR "Sovel developers")
set(CPACK_PACKAGE_CONTACT "${SOVEL_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "chat companion with a built-in English dictionary")
# The extended description under the summary; CPack indents its lines for the control file.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Sovel is a desktop chat companion for one user at one window. Type a line and
press Enter: define and a word shows its entry in a dictionary of about 182,000
entries made from WordNet 3.0; anything else is answered like a conversation
partner would, from a phrase table. Every turn goes into a log file in the
user's data folder.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${SOVEL_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Without Qt's Wayland platform plugin the program runs through XWayland on a Wayland desktop.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
