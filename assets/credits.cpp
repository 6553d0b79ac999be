// "creditos.dib" and its palette: who made the game and how to reach them, over a starry night,
// with the one button that leads back to the menu.
#include <cmath>
#include <string_view>
#include <utility>

#include "pictures.h"
#include "ui.h"

namespace assets {
namespace {

// One line of text, centred in a band ten rows high whose top row is y; heading chooses its face,
// size and colour.
struct Line {
  int y;
  bool heading;
  std::string_view text;
};

constexpr Line kLines[] = {{44, true, "PROGRAMACION, GRAFICOS Y NIVELES"},
                           {56, false, "FERRO NUBE"},
                           {72, true, "PRUEBAS Y IDEAS"},
                           {84, false, "EL CLUB DEL LADRILLO"},
                           {100, true, "CONTACTO"},
                           {112, false, "FERRONUBE@EXAMPLE.ORG"},
                           {124, false, "WWW.EXAMPLE.ORG/FERRONUBE"},
                           {142, true, "GRACIAS POR JUGAR A TROMPELINO"}};

}  // namespace

// Paints from back to front, since each layer covers the one before: sky, stars, lettering,
// button. Every colour must be added to the builder before Build makes the palette at the end.
Picture MakeCredits(const Typefaces& type) {
  PaletteBuilder b;
  const Ramp night = b.AddRamp({{0, 0, 6}, {10, 14, 50}, {40, 30, 90}}, 24);
  const Ramp star = b.AddRamp({{90, 100, 140}, {255, 255, 255}}, 6);
  const Ramp gold = b.AddRamp({{80, 20, 0}, {210, 110, 0}, {255, 200, 40}, {255, 255, 210}}, 24);
  const Ramp side = b.AddRamp({{30, 4, 10}, {120, 20, 30}, {220, 60, 40}}, 12);
  const Ramp cyan = b.AddRamp({{0, 60, 100}, {60, 200, 255}, {220, 255, 255}}, 12);
  const Ramp cream = b.AddRamp({{150, 130, 90}, {255, 245, 210}, {255, 255, 255}}, 10);
  const Ramp button = b.AddRamp({{4, 6, 50}, {30, 70, 200}, {130, 180, 255}, {230, 240, 255}}, 20);
  const uint8_t ink = b.Add({2, 2, 10});
  const uint8_t label_shadow = b.Add({8, 10, 40});
  Picture p;
  Canvas& c = p.image;

  VerticalGradient(c, {0, 0, 319, 199}, night, 0.05f, 0.8f);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      const float g = Grain(x, y, 21);
      // About one pixel in 400 passes, some 160 stars in all. Brightness comes from a second seed
      // because g is above 0.9975 here and would make them all equally bright.
      if (g > 0.9975f) c.Set(x, y, star.At(Grain(x, y, 22)));
    }
  // The first element names its type so that the bare braces after it can convert to the same
  // pair.
  for (const auto& [x, y] : {std::pair{28, 150}, {292, 40}, {60, 30}, {270, 160}}) {
    c.Set(x, y, star.At(1.0f));
    for (int d = 1; d <= 3; ++d) {
      // The four arms fade outwards from the centre: shades 0.7, 0.4 and 0.1 at distances 1, 2 and
      // 3.
      const uint8_t v = star.At(1.0f - 0.3f * static_cast<float>(d));
      c.Set(x + d, y, v), c.Set(x - d, y, v), c.Set(x, y + d, v), c.Set(x, y - d, v);
    }
  }

  const Mask title = type.Render(Face::kBold, "CREDITOS", 24.0f, 280, 1.5f);
  const LetterStyle s{
      .face = gold, .top = 1.0f, .bottom = 0.35f, .outline = ink, .depth = 4, .side = side};
  DrawLetteringCentred(c, title, {0, 6, 319, 36}, s);
  for (const Line& line : kLines) {
    const LetterStyle t{
        .face = line.heading ? cyan : cream, .top = 1.0f, .bottom = 0.6f, .outline = ink};
    const Mask m = type.Render(line.heading ? Face::kCondensed : Face::kBold, line.text,
                               line.heading ? 7.0f : 8.0f, 300, 0.6f);
    DrawLetteringCentred(c, m, {0, line.y, 319, line.y + 9}, t);
  }
  // Borrows the star ramp, so the note needs no palette entries of its own; the ink outline sets
  // it off from the sky, which is lightest down here.
  const LetterStyle note{.face = star, .top = 0.7f, .bottom = 0.5f, .outline = ink};
  DrawLetteringCentred(c, type.Render(Face::kCondensed, "TROMPELINO 1.0   MAYO DE 1998", 6.0f),
                       {0, 188, 319, 197}, note);
  // Placed by the zone constant, so the drawn button moves with the zone if that changes.
  DrawButton(c, type, ZoneBox(kCreditsBackZone), "VOLVER", {button, cream, ink, label_shadow});
  p.palette = b.Build();
  return p;
}

}  // namespace assets
