# trompelino_video: the display as an animated WebP picture, for replays and script runs.
pkg_check_modules(WEBP REQUIRED IMPORTED_TARGET libwebp libwebpmux)
add_library(trompelino_video STATIC video.cpp)
trompelino_headers(trompelino_video platform/host video.h)
target_link_libraries(trompelino_video PUBLIC trompelino_display PRIVATE PkgConfig::WEBP)
