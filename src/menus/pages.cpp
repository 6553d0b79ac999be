/*
 * Holds the wording and layout of the information pages as tables and draws a page by walking its
 * table from top to bottom. Each row carries its own position and font, so nothing is wrapped or
 * spaced by the code. The four public functions differ only in the table they hand to the shared
 * template. They add text to the buffer they are given and neither clear nor present it, which is
 * left to the caller.
 */
#include "menus/pages.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text/text.h"

namespace {

// Font numbers as DrawText receives them; a row names one of these two.
constexpr uint8_t kTitleFont = 1;
constexpr uint8_t kTextFont = 3;

// The tables fill these fields by position, so a change of their order must be made in the rows as
// well. The text is a view of a string literal, which lives as long as the program, so no row owns
// or frees anything.
struct PageLine {
  int16_t x, y;
  uint8_t font;
  std::string_view text;
};

// ". " opens an item, three blanks continue it; the trailing blanks are the page's own.
constexpr PageLine kInstructionsPage1[] = {
    {30, 5, kTitleFont, "INSTRUCCIONES"},
    {15, 25, kTextFont, ". COMO TE HABRAS DADO CUENTA, ESTE JUEGO"},
    {15, 33, kTextFont, "   ESTA BASADO EN EL CONOCIDO BOLADERO, "},
    {15, 41, kTextFont, "   EL MACHACALADRILLOS DE TODA LA VIDA."},
    {15, 49, kTextFont, "   SI YA HAS JUGADO ANTES, DALE AL BOTON"},
    {15, 56, kTextFont, "   DE VOLVER, SI NO, SIGUE LEYENDO..."},
    {15, 66, kTextFont, ". TU CONTROLAS UNA PALETA QUE SALE EN EL"},
    {15, 74, kTextFont, "   BORDE INFERIOR DE LA PANTALLA, Y DEBES"},
    {15, 82, kTextFont, "   CARGARTE LOS LADRILLOS CON LA BOLA."},
    {15, 90, kTextFont, "   SI LA BOLA SE CAE POR ABAJO, PERDERAS"},
    {15, 98, kTextFont, "   UNA VIDA. PARA PASARTE DE PANTALLA,  "},
    {15, 106, kTextFont, "   TIENES QUE ROMPER TODOS LOS LADRILLOS."},
    {15, 114, kTextFont, "   LA PALETA SE CONTROLA CON EL RATON."},
    {15, 122, kTextFont, "   SOLO PUEDES IR A DERECHA O IZQDA. HAY"},
    {15, 130, kTextFont, "   DISTINTOS TIPOS DE LADRILLOS. CADA UNO "},
    {15, 138, kTextFont, "   TIENE CARACTERISTICAS DISTINTAS, QUE "},
    {15, 146, kTextFont, "   TE EXPLICO EN LA SIGUIENTE PAGINA. "},
    {15, 154, kTextFont, "           JINCHA EN EL BOTON DE SEGUIR."},
};

// Here the spacing marks the groups: rows 10 pixels apart from y 33 to 73, 8 down to the end of
// the note at 81, then a gap of 17 before the closing paragraph, which runs in steps of 8 from 98
// to 162. Positions are absolute, so an added row means moving the ones below it by hand.
constexpr PageLine kInstructionsPage2[] = {
    {30, 5, kTitleFont, "TIPOS DE LADRILLOS"},
    {15, 33, kTextFont, "  ROJOS, VERDES, AZULES, AMARILLOS Y  "},
    {15, 43, kTextFont, "    VIOLETAS ...... DUREZA DE 1 GOLPE."},
    {15, 53, kTextFont, "  GRISES ....... DUREZA DE 2 GOLPES"},
    {15, 63, kTextFont, "  NEGROS ...... DUREZA DE 3 GOLPES"},
    {15, 73, kTextFont, "     NOTA. LA DUREZA ES EL NUMERO DE "},
    {15, 81, kTextFont, "      IMPACTOS QUE HAY QUE DARLES."},
    {15, 98, kTextFont, "  NADA MAS. SI QUIERES LOS CODIGOS FUENTE"},
    {15, 106, kTextFont, "   DE ESTE JUEGO, TAN SOLO TIENES QUE"},
    {15, 114, kTextFont, "   PEDIRMELOS. TE LO PODRAS BAJAR DE LA "},
    {15, 122, kTextFont, "   PAGINA DEL FERRO NUBE A FINALES DE "},
    {15, 130, kTextFont, "   JUNIO DE 1998 O A PRINCIPIOS DE JULIO. "},
    {15, 138, kTextFont, "   CON ESTO ME EVITO QUE ME COPIEN LA"},
    {15, 146, kTextFont, "   PRACTICA... JE, JE, JE... O ME MANDAS"},
    {15, 154, kTextFont, "   UN MAIL Y YA VEREMOS. LAS DIRECCIONES"},
    {15, 162, kTextFont, "   LAS ENCONTRARAS CUANDO SALGAS....ESC. "},
};

// An item starts 10 pixels below the row before it, and its continuation rows follow 8 or 9 below
// one another: the item at y 35 goes on at 43, 52 and 60, and the next one opens at 70. The
// shorter title starts further right, at x 50 instead of 30.
constexpr PageLine kGreetingsPage1[] = {
    {50, 5, kTitleFont, "SALUDETES"},
    {15, 25, kTextFont, ". A LOS DEL CLUB DEL LADRILLO POR PROBARLO."},
    {15, 35, kTextFont, ". A LA GENTE DEL AULA DE INFORMATICA, QUE"},
    {15, 43, kTextFont, "   NOS DEJO SUS ORDENADORES TODAS LAS"},
    {15, 52, kTextFont, "   TARDES DEL CURSO, Y AL BAR DE ENFRENTE"},
    {15, 60, kTextFont, "   POR LOS BOCADILLOS DE CADA DIA."},
    {15, 70, kTextFont, ". A LA REVISTA DISQUETE SEMANAL."},
    {15, 80, kTextFont, ". A LOS QUE NOS MANDARON NIVELES NUEVOS."},
    {15, 90, kTextFont, ". AL VIEJO ORDENADOR, QUE AGUANTO TODO."},
    {15, 100, kTextFont, ". A LA BIBLIOTECA MUNICIPAL Y SUS LIBROS."},
    {15, 110, kTextFont, ". A LA ASOCIACION DE USUARIOS DEL PUEBLO,"},
    {15, 118, kTextFont, "   POR PRESTARNOS SALA."},
    {15, 128, kTextFont, ". A LA RADIO DEL BARRIO, POR LA MUSICA."},
    {15, 138, kTextFont, ". A LOS DE LA LISTA DE CORREO DE JUEGOS,"},
    {15, 146, kTextFont, "   POR TANTOS TRUCOS Y TANTAS PREGUNTAS."},
    {15, 156, kTextFont, ". Y A TI, POR JUGAR HASTA EL ULTIMO NIVEL."},
};

// This page has no title row, so its text starts higher, at y 15. The longest item takes five
// rows, from y 61 to 93 in steps of 8.
constexpr PageLine kGreetingsPage2[] = {
    {15, 15, kTextFont, ". A LOS QUE ENCONTRARON FALLOS EN LAS"},
    {15, 23, kTextFont, "   PRIMERAS VERSIONES."},
    {15, 33, kTextFont, ". A LA TIENDA DE DISQUETES DE LA PLAZA,"},
    {15, 41, kTextFont, "   POR FIARNOS."},
    {15, 51, kTextFont, ". A LA PIZZERIA DE LA ESQUINA."},
    {15, 61, kTextFont, ". OTRA VEZ, AL CLUB DEL LADRILLO, QUE HIZO"},
    {15, 69, kTextFont, "   LA MITAD DE LOS NIVELES, PROBO LA BOLA"},
    {15, 77, kTextFont, "   MIL VECES Y NOS DIJO SIEMPRE LO QUE"},
    {15, 85, kTextFont, "   PENSABA, AUNQUE DOLIERA. SIN VOSOTROS"},
    {15, 93, kTextFont, "   ESTO NO SERIA LO MISMO."},
    {15, 103, kTextFont, ". AL GATO, POR DORMIR SOBRE EL MONITOR"},
    {15, 111, kTextFont, "   Y MANTENERLO CALIENTE."},
    {15, 121, kTextFont, ". A LA CLASE DE FISICA, POR LOS REBOTES"},
    {15, 129, kTextFont, "   Y LOS ANGULOS, QUE AL FINAL SIRVIERON."},
    {15, 139, kTextFont, ". Y A TODOS LOS QUE NOS ESCRIBIERON, A"},
    {15, 146, kTextFont, "   LOS QUE NOS LLAMARON Y A LOS VIEJOS"},
    {15, 154, kTextFont, "   AMIGOS."},
};

// Taking the array by reference lets the compiler deduce N, 18 rows for the first instructions
// page and 17 for the second greetings page, so rows can be added without keeping a count. A plain
// pointer would lose the length that the range loop needs.
template <size_t N>
void DrawPage(const PageLine (&lines)[N], ScreenBuffer* target) {
  for (const PageLine& line : lines) DrawText(line.text, line.x, line.y, line.font, target);
}

}  // namespace

// The target must already hold the background, because only the text is drawn; InfoScreens copies
// it in first and presents the buffer afterwards.
void DrawInstructionsPage1(ScreenBuffer* target) {
  DrawPage(kInstructionsPage1, target);
}
// Needs a fresh copy of the background in the target, or the rows of page 1 would show through
// between these.
void DrawInstructionsPage2(ScreenBuffer* target) {
  DrawPage(kInstructionsPage2, target);
}
void DrawGreetingsPage1(ScreenBuffer* target) {
  DrawPage(kGreetingsPage1, target);
}
// Like the second instructions page, drawn only after continue was clicked on page 1 and the mouse
// was reset again.
void DrawGreetingsPage2(ScreenBuffer* target) {
  DrawPage(kGreetingsPage2, target);
}
