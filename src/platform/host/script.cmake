# trompelino-script: the game on the headless host, following a script (the scenario tests and
# the benchmark run it).
add_library(trompelino_script STATIC script.cpp script_checks.cpp script_runner.cpp verdict.cpp)
trompelino_headers(trompelino_script platform/host script.h script_checks.h script_runner.h
  verdict.h)
target_link_libraries(trompelino_script PUBLIC trompelino_display trompelino_launch
  trompelino_run trompelino_session trompelino_video
  PRIVATE trompelino_tool trompelino_scores nlohmann_json::nlohmann_json PkgConfig::GCRYPT)
target_compile_definitions(trompelino_script PRIVATE TROMPELINO_VERSION="${PROJECT_VERSION}")

add_executable(trompelino-script script_main.cpp)
target_link_libraries(trompelino-script PRIVATE trompelino_script trompelino_main
  trompelino_submit)
set_target_properties(trompelino-script PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
