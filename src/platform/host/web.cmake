# The game in a web page, built by emscripten into build/web: index.html with its scripts and
# style, the game's JavaScript and WebAssembly, and its data files and icons, made by the assets
# program of a native build (TROMPELINO_NATIVE_BUILD); then the service worker with the version of
# them all, and compressed copies of each (web_release.cmake).
set(TROMPELINO_NATIVE_BUILD "" CACHE PATH "A native build of this source, for its programs")
set(TROMPELINO_WEB_DIR ${CMAKE_BINARY_DIR}/../web CACHE PATH "Where the page is put together")
find_program(trompelino_assets trompelino-assets REQUIRED NO_CACHE NO_DEFAULT_PATH
  NO_CMAKE_FIND_ROOT_PATH PATHS ${TROMPELINO_NATIVE_BUILD}/assets)

# Written afresh, so that the page starts from the data the assets program makes.
set(web_data ${CMAKE_BINARY_DIR}/data)
set(web_icons ${CMAKE_BINARY_DIR}/icons)
set(web_data_stamp ${CMAKE_BINARY_DIR}/data.stamp)
add_custom_command(
  OUTPUT ${web_data_stamp}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${web_data} ${web_icons}
  COMMAND ${trompelino_assets} ${web_data} --icons ${web_icons}
  COMMAND ${CMAKE_COMMAND} -E touch ${web_data_stamp}
  DEPENDS ${trompelino_assets}
  COMMENT "Writing the game's data files for the page"
  VERBATIM)
add_custom_target(web_data DEPENDS ${web_data_stamp})

add_executable(trompelino-web web_host.cpp web_input.cpp web_main.cpp web_records.cpp)
trompelino_headers(trompelino-web platform/host web_host.h web_input.h web_records.h)
target_link_libraries(trompelino-web PRIVATE trompelino_main trompelino_display trompelino_run
  trompelino_session trompelino_platform)
add_dependencies(trompelino-web web_data)
target_link_options(trompelino-web PRIVATE
  -fexceptions -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sALLOW_MEMORY_GROWTH
  -sEXPORTED_FUNCTIONS=_main,_web_code_buffer,_web_typed_buffer,_web_key,_web_mouse,_web_mouse_by,_web_pad,_web_pad_keyboard,_web_pointer_drawn,_web_pause
  -sEXPORTED_RUNTIME_METHODS=FS,addRunDependency,removeRunDependency,UTF8ToString
  -lidbfs.js --preload-file ${web_data}@/trompelino)
set_target_properties(trompelino-web PROPERTIES
  OUTPUT_NAME trompelino RUNTIME_OUTPUT_DIRECTORY ${TROMPELINO_WEB_DIR}
  LINK_DEPENDS ${web_data_stamp})

find_program(web_gzip gzip REQUIRED)
find_program(web_brotli brotli REQUIRED)
file(GLOB web_page CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/web/*)
add_custom_target(web_release ALL
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR}/web -DICONS=${web_icons}
    -DWEB=${TROMPELINO_WEB_DIR} -P ${CMAKE_CURRENT_LIST_DIR}/web_release.cmake
  DEPENDS trompelino-web ${web_page} ${CMAKE_CURRENT_LIST_DIR}/web_release.cmake
  COMMENT "Putting the page together in ${TROMPELINO_WEB_DIR}"
  VERBATIM)
