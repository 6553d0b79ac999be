# trompelino_submit: a session sent to a score server, for both programs' --submit.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
add_library(trompelino_submit STATIC submit.cpp)
trompelino_headers(trompelino_submit platform/host submit.h)
target_link_libraries(trompelino_submit
  PRIVATE trompelino_launch PkgConfig::HTTPLIB nlohmann_json::nlohmann_json)
