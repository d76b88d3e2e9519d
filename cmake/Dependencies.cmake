# Every dependency is a Debian 12 package installed by scripts/setup.sh.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(glm REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark QUIET)
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
# ALSA only to route its own error lines into our log (OpenAL Soft plays through it).
pkg_check_modules(ALSA REQUIRED IMPORTED_TARGET alsa)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
# The loopback collector the services tests upload to (tests only).
pkg_check_modules(HTTPLIB IMPORTED_TARGET cpp-httplib)

# libstb-dev ships headers plus a compiled libstb; we include the headers and link it.
find_path(STB_INCLUDE_DIR stb_image_write.h PATH_SUFFIXES stb REQUIRED)
find_library(STB_LIBRARY stb REQUIRED)
add_library(bp_stb INTERFACE)
target_include_directories(bp_stb SYSTEM INTERFACE ${STB_INCLUDE_DIR})
target_link_libraries(bp_stb INTERFACE ${STB_LIBRARY})

set(BP_FONT_DIR /usr/share/fonts/truetype/dejavu CACHE PATH "Where DejaVu fonts live")
