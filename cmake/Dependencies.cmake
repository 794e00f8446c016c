# Third-party libraries from Debian packages (installed by scripts/setup.sh).
# Each subsystem adds what it needs here.

# Howard Hinnant's date/tz (Debian libhowardhinnant-date-dev), built to read the system's tz
# database in /usr/share/zoneinfo (Debian tzdata); it never downloads anything.
find_package(date CONFIG REQUIRED)

# Plotting: text (FreeType, fontconfig for the font file of a family). The GIF encoder is the
# project's own; giflib is only the plot tests' independent decoder (tests/CMakeLists.txt).
find_package(Freetype REQUIRED)
find_package(Fontconfig REQUIRED)
target_link_libraries(zora_plot PUBLIC Freetype::Freetype Fontconfig::Fontconfig)

# zora_web: HTTP on Boost.Beast and Boost.Asio (header-only, Debian libboost1.81-dev);
# libsodium for the password hashes (zora_password) and the session identifiers.
find_package(Boost 1.81 REQUIRED CONFIG)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
target_link_libraries(zora_password PUBLIC PkgConfig::SODIUM)
target_link_libraries(zora_web PUBLIC Boost::headers PkgConfig::SODIUM)

# zora_web: the help document in data/ is built into the server, which serves
# it at the help URL unless the configuration names another file.
set(zora_help_src ${PROJECT_SOURCE_DIR}/data/help.html)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${zora_help_src})
file(READ ${zora_help_src} zora_help_text)
file(WRITE ${PROJECT_BINARY_DIR}/generated/web/help_document.inc.tmp "R\"zorahelp(${zora_help_text})zorahelp\"\n")
configure_file(${PROJECT_BINARY_DIR}/generated/web/help_document.inc.tmp
               ${PROJECT_BINARY_DIR}/generated/web/help_document.inc COPYONLY)

# Reference tables built into zora_astro (ayanamsa, minor-planet elements).
include(${PROJECT_SOURCE_DIR}/cmake/EmbedCsv.cmake)

# The simple case-folding table built into zora_base, from Unicode's CaseFolding.txt.
include(${PROJECT_SOURCE_DIR}/cmake/CaseFolding.cmake)

# The Swiss Ephemeris is opened at run time with dlopen (never linked).
target_link_libraries(zora_astro PUBLIC ${CMAKE_DL_LIBS})
