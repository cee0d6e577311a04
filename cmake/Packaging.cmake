# What `cmake --install` puts in place and `make package` packs, as two Debian packages:
#   kavprog-cli  the command line and the virtual radio, no Qt, so a build server or a bench
#                computer without a desktop installs them alone (component "cli");
#   kavprog      the windows with their desktop entry, icon and AppStream metadata, on top of
#                kavprog-cli of the same version (component "gui").
# Every installed file is built by the default target, so `cmake --build` then `cmake --install`
# works without a packaging step in between.
include(GNUInstallDirs)

# A sanitizer build is for tests only: it installs and packs nothing, and its programs need not
# run while it builds.
if(KAV_SANITIZE)
    return()
endif()

set(KAV_APP_ID example.kavradio.kavprog)
set(KAV_DEB_RELEASE 1)
set(KAV_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)

# The changelog's newest entry and the metainfo's newest release must name the version being
# built: a package whose changelog trails its contents misleads whoever installs it.
string(REPLACE "." "\\." kav_version_pattern ${PROJECT_VERSION})
file(STRINGS ${KAV_PACKAGING_DIR}/changelog kav_changelog_top LIMIT_COUNT 1)
if(NOT kav_changelog_top MATCHES "^kavprog \\(${kav_version_pattern}-${KAV_DEB_RELEASE}\\) ")
    message(FATAL_ERROR "packaging/changelog: the newest entry is \"${kav_changelog_top}\", "
                        "not one for ${PROJECT_VERSION}-${KAV_DEB_RELEASE}")
endif()
file(READ ${KAV_PACKAGING_DIR}/${KAV_APP_ID}.metainfo.xml kav_metainfo)
if(NOT kav_metainfo MATCHES "<release version=\"${kav_version_pattern}\"")
    message(FATAL_ERROR "packaging/${KAV_APP_ID}.metainfo.xml has no release ${PROJECT_VERSION}")
endif()

set(kav_components cli)
set(kav_cli_programs kavprog-cli kav-radio-sim)
set(kav_gui_programs)
if(KAV_BUILD_GUI)
    list(APPEND kav_components gui)
    set(kav_gui_programs kavprog kavprog-eng)
endif()
set(kav_cli_package kavprog-cli)
set(kav_gui_package kavprog)

# Man pages, written from each program's own help.
set(kav_doc_files)
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/man)
foreach(component IN LISTS kav_components)
    foreach(program IN LISTS kav_${component}_programs)
        set(page ${PROJECT_BINARY_DIR}/man/${program}.1)
        add_custom_command(
            OUTPUT ${page}.gz
            COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
                    bash ${PROJECT_SOURCE_DIR}/scripts/manpage.sh $<TARGET_FILE:${program}>
                    ${page}
            COMMAND gzip -9nf ${page}
            DEPENDS ${program} ${PROJECT_SOURCE_DIR}/scripts/manpage.sh
                    ${KAV_PACKAGING_DIR}/changelog
            COMMENT "Writing the man page of ${program}"
        VERBATIM)
        list(APPEND kav_doc_files ${page}.gz)
        install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
                COMPONENT ${component})
    endforeach()
endforeach()

# gzip -n leaves out the name and time, so the same changelog always packs the same.
set(kav_changelog ${PROJECT_BINARY_DIR}/changelog.Debian.gz)
add_custom_command(
    OUTPUT ${kav_changelog}
    COMMAND ${CMAKE_COMMAND} -E copy ${KAV_PACKAGING_DIR}/changelog ${PROJECT_BINARY_DIR}/changelog.Debian
    COMMAND gzip -9nf ${PROJECT_BINARY_DIR}/changelog.Debian
    DEPENDS ${KAV_PACKAGING_DIR}/changelog
    COMMENT "Compressing the changelog"
    VERBATIM)
list(APPEND kav_doc_files ${kav_changelog})
add_custom_target(kav-docs ALL DEPENDS ${kav_doc_files})

foreach(component IN LISTS kav_components)
    install(TARGETS ${kav_${component}_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
            COMPONENT ${component})
    install(FILES ${KAV_PACKAGING_DIR}/copyright ${kav_changelog}
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${kav_${component}_package}
            COMPONENT ${component})
    # What lintian reports that is so on purpose, each with its reason.
    install(FILES ${KAV_PACKAGING_DIR}/${kav_${component}_package}.lintian-overrides
            DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
            RENAME ${kav_${component}_package} COMPONENT ${component})
endforeach()

if(KAV_BUILD_GUI)
    install(FILES ${KAV_PACKAGING_DIR}/${KAV_APP_ID}.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT gui)
    install(FILES ${KAV_PACKAGING_DIR}/kavprog.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT gui)
    install(FILES ${KAV_PACKAGING_DIR}/${KAV_APP_ID}.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT gui)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kavprog)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "KAV")
set(CPACK_PACKAGE_CONTACT "KAV programmer developers <programmer@kavradio.example>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://kavradio.example/programmer/")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL ${kav_components})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${KAV_DEB_RELEASE})
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
# The libraries come from the binaries themselves (dpkg-shlibdeps), never from a list by hand.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_CLI_PACKAGE_NAME ${kav_cli_package})
# The first line is the synopsis; cpack indents the rest.
set(CPACK_DEBIAN_CLI_DESCRIPTION [=[command line and virtual radio for KAV UHF CB radios
Reads a radio's configuration memory through a serial port, writes it back,
compares .mem files and prints configuration reports, for batch work and
service benches; explains why a serial port cannot be used. The virtual radio
plays a radio on a pseudo-terminal, for trying the programmer without
hardware. No graphical desktop is needed.]=])

set(CPACK_DEBIAN_GUI_PACKAGE_NAME ${kav_gui_package})
set(CPACK_COMPONENT_GUI_DEPENDS cli)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
# Qt loads its platform plugins at run time, where dpkg-shlibdeps cannot see them.
set(CPACK_DEBIAN_GUI_PACKAGE_DEPENDS qt6-qpa-plugins)
set(CPACK_DEBIAN_GUI_DESCRIPTION [=[programming and service tool for KAV UHF CB radios
Reads a radio's configuration memory through a serial port, edits it in
dialogs, writes it back and keeps it in .mem files; prints a configuration
report; aligns a radio on the bench. A demo on a virtual radio shows every
workflow without hardware.]=])

include(CPack)
