# trompelino_libretro: the game as a libretro core for RetroArch and the other frontends, with
# its .info file; installed where Debian's RetroArch looks for cores and their descriptions.
include(GNUInstallDirs)
# Debian's RetroArch reads cores from lib/<multiarch>/libretro and their descriptions from
# share/libretro/info, below its prefix, whatever prefix the game is installed with.
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(TROMPELINO_CORE_DIR lib/${CMAKE_LIBRARY_ARCHITECTURE}/libretro)
else()
  set(TROMPELINO_CORE_DIR lib/libretro)
endif()
set(TROMPELINO_CORE_INFO_DIR ${CMAKE_INSTALL_DATADIR}/libretro/info)
file(RELATIVE_PATH trompelino_core_data ${CMAKE_INSTALL_PREFIX}/${TROMPELINO_CORE_DIR}
  ${CMAKE_INSTALL_FULL_DATADIR}/trompelino)
find_path(TROMPELINO_LIBRETRO_INCLUDE libretro.h PATH_SUFFIXES libretro-common REQUIRED)

add_library(trompelino_libretro_parts STATIC
  ${CMAKE_CURRENT_LIST_DIR}/libretro_input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/libretro_lockstep.cpp
  ${CMAKE_CURRENT_LIST_DIR}/libretro_pad.cpp
  ${CMAKE_CURRENT_LIST_DIR}/libretro_records.cpp
  ${CMAKE_CURRENT_LIST_DIR}/libretro_video.cpp)
trompelino_headers(trompelino_libretro_parts platform/host
  libretro_input.h libretro_lockstep.h libretro_pad.h libretro_records.h libretro_video.h)
target_include_directories(trompelino_libretro_parts SYSTEM PUBLIC ${TROMPELINO_LIBRETRO_INCLUDE})
target_link_libraries(trompelino_libretro_parts PUBLIC trompelino_display trompelino_session
  trompelino_run)

add_library(trompelino_libretro MODULE ${CMAKE_CURRENT_LIST_DIR}/libretro_core.cpp)
target_link_libraries(trompelino_libretro PRIVATE trompelino_libretro_parts trompelino_main)
target_compile_definitions(trompelino_libretro PRIVATE
  TROMPELINO_VERSION="${PROJECT_VERSION}" TROMPELINO_CORE_DATA="${trompelino_core_data}")
# Only the libretro API leaves the core: the game's own names stay inside, whatever else the
# frontend has loaded.
target_link_options(trompelino_libretro PRIVATE
  -Wl,--version-script=${CMAKE_CURRENT_LIST_DIR}/libretro.map -Wl,--no-undefined)
set_target_properties(trompelino_libretro PROPERTIES PREFIX "" OUTPUT_NAME trompelino_libretro
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
  LINK_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/libretro.map)
configure_file(${CMAKE_CURRENT_LIST_DIR}/trompelino_libretro.info
  ${CMAKE_BINARY_DIR}/trompelino_libretro.info @ONLY)
install(TARGETS trompelino_libretro LIBRARY DESTINATION ${TROMPELINO_CORE_DIR})
install(FILES ${CMAKE_BINARY_DIR}/trompelino_libretro.info DESTINATION ${TROMPELINO_CORE_INFO_DIR})
