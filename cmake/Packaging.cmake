# Install rules of the two programs and the Debian package built from them
# (`cpack -G DEB` in the build folder). dpkg-shlibdeps fills in Depends, so
# the package names the Qt 6 libraries the viewer links.
if(TARGET tallow-mbox)
  install(TARGETS tallow-mbox RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
if(TARGET tallow-viewer)
  # Qt's project set-up asks for a $ORIGIN run path; the viewer links only
  # system libraries, so the installed binary keeps none.
  set_target_properties(tallow-viewer PROPERTIES INSTALL_RPATH "")
  install(TARGETS tallow-viewer RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tallow-viewer)
set(CPACK_PACKAGE_VENDOR "Tallowmere Software")
set(CPACK_PACKAGE_CONTACT "Tallowmere Software <support@tallowmere-mail.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer for mbox and IMM mailbox files")
set(CPACK_PACKAGE_DESCRIPTION
    "Tallow MBOX File Viewer shows Unix mbox files and IMM mailboxes in a window:\n"
    "the files in a tree, their messages in a list and a preview of a message.\n"
    "tallow-mbox reads the same files from the command line. Mailbox files are\n"
    "only ever read.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://www.tallowmere-mail.example/mbox-file-viewer.html")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION mail)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The menu and the file types refresh through the desktop's own triggers
# (desktop-file-utils, shared-mime-info, hicolor-icon-theme).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "shared-mime-info, desktop-file-utils, hicolor-icon-theme")
include(CPack)
