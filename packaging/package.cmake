# The Debian package, made by CPack from the install rules: `cpack -G DEB` in
# a build folder, or `cmake --workflow --preset package`.
set(INTRO_PACKAGE_MAINTAINER "KobaltMuehlE 95 developers <developers@kobaltmuehle95.example>"
    CACHE STRING "The Debian package's Maintainer field: name <address>")

# The newest changelog entry must name the version the package gets.
file(STRINGS changelog newest_entry LIMIT_COUNT 1)
if(NOT newest_entry MATCHES "^${PROJECT_NAME} \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog: the newest entry is \"${newest_entry}\", but the "
                      "project's version is ${PROJECT_VERSION}; add an entry for it")
endif()

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${INTRO_PACKAGE_MAINTAINER})
set(CPACK_STRIP_FILES ON)

# One package for each part of the install (packaging/CMakeLists.txt): the
# player, and the video module, which is of use only to the player of its own
# version. Each description's first line is its summary.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL player video)
set(CPACK_DEBIAN_PLAYER_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_DEBIAN_VIDEO_PACKAGE_NAME ${INTRO_VIDEO_PACKAGE})
# Each description is one quoted string, so that no ";" in it is taken for a
# list's separator.
set(CPACK_DEBIAN_PLAYER_DESCRIPTION "1995-style PC intro with a metal logo and a text scroller
KobaltMuehlE 95 is a small intro as it was made for DOS in 1995: the screen
flashes white and fades to black, a copper-to-rose metal logo appears in
217 colours and a one-line text scroller runs beneath it at the VGA's
70 Hz until a key is pressed.

It runs on a stand-in PC of its own (VGA card, BIOS keyboard, ROM font),
in a window or headless on a virtual clock, and records what the screen
showed as a GIF or APNG animation or a PNG still, every frame as a PNG
picture and every port access in a trace file; MP4 and WebM videos come
with the package ${INTRO_VIDEO_PACKAGE}.")
if(INTRO_DOS_PROGRAM)
  string(APPEND CPACK_DEBIAN_PLAYER_DESCRIPTION "
The package also holds intro.com, the same intro as a real DOS program for
a 386 with VGA, or for DOSBox.")
endif()
set(CPACK_DEBIAN_VIDEO_DESCRIPTION "MP4 and WebM recordings for the KobaltMuehlE 95 intro
The video module of ${PROJECT_NAME}: with it, --record FILE.mp4 records a
run as H.264 video and --record FILE.webm as VP9, at every retrace of the
VGA's 70 Hz, scaled as the window scales, through FFmpeg's libraries. The
player loads it only for such a recording, so that its other runs do
not load FFmpeg.")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Debian keeps its games section for programs in /usr/games; this one installs
# into bin/ as GNUInstallDirs has it.
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PLAYER_PACKAGE_SUGGESTS ${INTRO_VIDEO_PACKAGE})
if(INTRO_DOS_PROGRAM)
  string(APPEND CPACK_DEBIAN_PLAYER_PACKAGE_SUGGESTS ", dosbox")
endif()
# The module works only with the player it was built with (video_module.h).
set(CPACK_DEBIAN_VIDEO_PACKAGE_DEPENDS "${PROJECT_NAME} (= ${PROJECT_VERSION})")
# Folders as Debian wants them, whatever the umask of whoever makes the package.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

include(CPack)
