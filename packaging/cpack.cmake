# The Debian package: `cpack -G DEB` in the build directory. Its library
# dependencies are worked out by dpkg-shlibdeps from what the binary links.
set(CPACK_PACKAGE_NAME quivermark)
set(CPACK_PACKAGE_VENDOR "Quivermark developers")
# The maintainer line, which whoever builds the package may set to their own
# (lintian refuses an address on a host such as localhost).
set(QUIVERMARK_PACKAGE_MAINTAINER "Quivermark developers <quivermark@users.noreply.github.com>"
    CACHE STRING "Maintainer line of the Debian package")
set(CPACK_PACKAGE_CONTACT "${QUIVERMARK_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Joystick tester: buttons, axes and hat at a glance")
# CPack writes the summary as the first line and indents every line of the
# rest itself.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Quivermark polls one joystick 25 times a second and shows its status and
name, a lamp per button (up to 16), a scrolling strip chart of up to four
axes and a needle for the point-of-view hat. Smooth traces and steady lamps
mark a sound device; saw-tooth traces or cross-talk between axes a faulty one.")
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window's font is loaded by name at run time, so no library pulls it in.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation")
include(CPack)
