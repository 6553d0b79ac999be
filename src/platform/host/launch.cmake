# trompelino_launch: what both programs read before the game starts: the command line and where
# the data lives, and the signals that stop them.
include(GNUInstallDirs)
file(RELATIVE_PATH trompelino_installed_data ${CMAKE_INSTALL_FULL_BINDIR}
  ${CMAKE_INSTALL_FULL_DATADIR}/trompelino)

add_library(trompelino_launch STATIC bounded_file.cpp command_line.cpp data_folders.cpp
  stop_signal.cpp)
trompelino_headers(trompelino_launch platform/host bounded_file.h command_line.h data_folders.h
  stop_signal.h)
target_link_libraries(trompelino_launch PUBLIC trompelino_platform)
target_compile_definitions(trompelino_launch PRIVATE
  TROMPELINO_VERSION="${PROJECT_VERSION}"
  TROMPELINO_INSTALLED_DATA="${trompelino_installed_data}")
