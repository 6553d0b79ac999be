/*
 * Takes the program through its phases in a fixed order: the text notice, a key, graphics mode,
 * the intro, then the chain of screens. When the chain stops, the program is ended with exit code
 * 0.
 */
#include "main/program.h"

#include <string_view>

#include "graphics/video.h"
#include "main/chain.h"
#include "main/intro.h"
#include "runtime/console.h"
#include "runtime/keys.h"
#include "runtime/runerror.h"
#include "screen_common/screen_call.h"

namespace {

constexpr std::string_view kRule =
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4 ";

// The start-up notice, in code page 437; an empty line is a line break alone.
constexpr std::string_view kNotice[17] = {
    "",
    "",
    kRule,
    "    Trompelino Versi\xA2n 1.0.                  12 - V - 1998   ",
    kRule,
    "",
    "  Este juego est\xA0 preparado para funcionar perfectamente en  ",
    "    un Pentium 133 con 16 Mb. de RAM. Si tu equipo no es este",
    "    entra en la opci\xA2n configurar del juego y ajusta la ",
    "    velocidad a tu gusto. Gracias.",
    "",
    "  Es necesario tener el rat\xA2n instalado para jugar!!! ",
    "",
    "  Equipo m\xA1nimo: 80286, tarjeta gr\xA0"
    "fica VGA y rat\xA2n   ",
    kRule,
    "",
    "                          Pulsa una tecla para empezar ",
};

// Every setting starts here and lives only in the screen calls from then on.
constexpr ScreenCall kFirstMenu = {Screen::MainMenu, 3, 1, 59, 0};

}  // namespace

void RunProgram() {
  ClearScreen();
  for (const std::string_view line : kNotice) WriteLine(line);
  // Holds the notice on screen until a key is read, before graphics mode replaces it.
  ReadKey();
  SetGraphicsMode();
  ShowIntro();
  // Starts with 3 lives, level 1 and speed 59, which the configuration screen would show as a bar
  // at x 164 + 59 = 223.
  RunScreenChain(kFirstMenu);
  // RunProgram is [[noreturn]], so control must not reach its closing brace.
  EndProgram(0);
}
