# trompelino: the game in an SDL2 window; `make play` starts it.
add_executable(trompelino
  ${CMAKE_CURRENT_LIST_DIR}/window_host.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_view.cpp)
trompelino_headers(trompelino platform/host window_host.h window_view.h)
target_link_libraries(trompelino
  PRIVATE trompelino_main trompelino_display trompelino_launch PkgConfig::SDL2)
set_target_properties(trompelino PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
