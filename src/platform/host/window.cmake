# trompelino: the game in an SDL2 window; `make play` starts it. Its parts are a library so
# that the tests can drive the window's input.
add_library(trompelino_window STATIC
  ${CMAKE_CURRENT_LIST_DIR}/window_host.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_gamepad.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_gone.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_view.cpp)
trompelino_headers(trompelino_window platform/host
  window_gamepad.h window_gone.h window_host.h window_input.h window_settings.h window_view.h)
find_package(X11 REQUIRED)
target_link_libraries(trompelino_window PUBLIC trompelino_display trompelino_session
  PkgConfig::SDL2 PRIVATE trompelino_launch X11::X11)

# The player's folder as one file, the same the web page exports and imports.
pkg_check_modules(LIBARCHIVE REQUIRED IMPORTED_TARGET libarchive)
add_library(trompelino_player_archive STATIC ${CMAKE_CURRENT_LIST_DIR}/player_archive.cpp)
trompelino_headers(trompelino_player_archive platform/host player_archive.h)
target_link_libraries(trompelino_player_archive PUBLIC trompelino_cp437 trompelino_pc
  PRIVATE PkgConfig::LIBARCHIVE)

add_executable(trompelino ${CMAKE_CURRENT_LIST_DIR}/window_main.cpp)
target_link_libraries(trompelino PRIVATE trompelino_window trompelino_main trompelino_launch
  trompelino_run trompelino_submit trompelino_player_archive)
set_target_properties(trompelino PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
