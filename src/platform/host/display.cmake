# trompelino_display: what the display shows (the frame through the DAC, or the text screen in the
# console font), screenshots, CP437, scan codes and pacing; shared by the hosts.

# The text screen's 8 x 16 font comes from the packaged console fonts, read at build time: the
# Latin VGA font, and the Greek one of the same family for the block and symbol characters of
# CP437 that the first lacks.
set(TROMPELINO_CONSOLE_FONTS
  /usr/share/consolefonts/Uni2-VGA16.psf.gz
  /usr/share/consolefonts/FullGreek-VGA16.psf.gz)
foreach(font ${TROMPELINO_CONSOLE_FONTS})
  if(NOT EXISTS ${font})
    message(FATAL_ERROR
      "The console font ${font} is missing: install the Debian package console-setup-linux "
      "(tools/setup does).")
  endif()
endforeach()

# The CP437 table, shared by the displays, the script runner and the font generator, and text
# from files made safe to show, shared by every program.
add_library(trompelino_cp437 STATIC cp437.cpp printable.cpp)
trompelino_headers(trompelino_cp437 platform/host cp437.h printable.h)

if(EMSCRIPTEN)
  # The web build runs the generator of a native build.
  find_program(console_font_generator console_font_generator REQUIRED NO_CACHE NO_DEFAULT_PATH
    NO_CMAKE_FIND_ROOT_PATH PATHS ${TROMPELINO_NATIVE_BUILD}/src/platform/host)
else()
  add_executable(console_font_generator ${PROJECT_SOURCE_DIR}/tools/console_font_generator.cpp)
  target_link_libraries(console_font_generator PRIVATE trompelino_cp437 ZLIB::ZLIB)
  set(console_font_generator console_font_generator)
endif()

set(console_font_source ${CMAKE_CURRENT_BINARY_DIR}/console_font.cpp)
add_custom_command(
  OUTPUT ${console_font_source}
  COMMAND ${console_font_generator} ${console_font_source} ${TROMPELINO_CONSOLE_FONTS}
  DEPENDS ${console_font_generator} ${TROMPELINO_CONSOLE_FONTS}
  COMMENT "Generating the console font"
  VERBATIM)

add_library(trompelino_display STATIC
  scancodes.cpp display.cpp overlay.cpp pacing.cpp pad_keyboard.cpp pad_pointer.cpp ${console_font_source})
trompelino_headers(trompelino_display platform/host
  console_font.h display.h overlay.h pacing.h pad_keyboard.h pad_pointer.h scancodes.h)
target_link_libraries(trompelino_display PUBLIC trompelino_cp437 trompelino_pc)
# The page makes its PNG files with the browser's own encoder.
if(NOT EMSCRIPTEN)
  # trompelino_png: the one PNG writer, of the hosts, the tool and the data generator.
  add_library(trompelino_png STATIC png.cpp)
  trompelino_headers(trompelino_png platform/host png.h)
  target_link_libraries(trompelino_png PRIVATE trompelino_pc PNG::PNG ZLIB::ZLIB)
  target_sources(trompelino_display PRIVATE display_png.cpp)
  target_link_libraries(trompelino_display PUBLIC trompelino_png)
endif()
