// "menus.dib" and its palette: the title over a dark wall, and the five entries as bricks of the
// game's colours, each filling the band in which a click chooses it.
#include <cmath>
#include <string_view>

#include "pictures.h"
#include "ui.h"

namespace assets {
namespace {

// Indexed together with kMenuEntryZones and the face ramps in MakeMenu, so all three must keep one
// order.
constexpr std::string_view kEntryLabels[5] = {"JUGAR", "INSTRUCCIONES", "CONFIGURAR", "CREDITOS",
                                              "SALUDOS"};

}  // namespace

// Lays out the palette, then paints wall, title, entries and footer in that order, each over the
// wall already there.
Picture MakeMenu(const Typefaces& type) {
  PaletteBuilder b;
  const Ramp wall = b.AddRamp({{4, 2, 14}, {26, 14, 50}, {60, 36, 96}}, 20);
  const Ramp gold = b.AddRamp({{80, 20, 0}, {210, 110, 0}, {255, 200, 40}, {255, 255, 210}}, 24);
  const Ramp side = b.AddRamp({{30, 4, 10}, {120, 20, 30}, {220, 60, 40}}, 12);
  const Ramp cream = b.AddRamp({{150, 130, 90}, {255, 245, 210}, {255, 255, 255}}, 10);
  // One ramp per entry, in the order of the labels: red, green, blue, yellow, violet.
  const Ramp faces[] = {
      b.AddRamp({{50, 0, 4}, {200, 24, 24}, {255, 140, 110}, {255, 230, 210}}, 20),
      b.AddRamp({{0, 34, 8}, {24, 150, 40}, {140, 240, 100}, {230, 255, 210}}, 20),
      b.AddRamp({{4, 6, 50}, {30, 70, 200}, {130, 180, 255}, {230, 240, 255}}, 20),
      b.AddRamp({{60, 30, 0}, {210, 150, 0}, {255, 230, 80}, {255, 255, 220}}, 20),
      b.AddRamp({{30, 0, 50}, {130, 40, 200}, {200, 140, 255}, {245, 225, 255}}, 20)};
  const uint8_t ink = b.Add({4, 2, 8});
  const uint8_t label_shadow = b.Add({20, 8, 20});
  Picture p;
  Canvas& c = p.image;

  // A wall of dark bricks, lit from the middle of the screen.
  ShadeBox(c, {0, 0, 319, 199}, wall, [](int x, int y) {
    const int row = y / 10;
    // Odd rows shift by 12, half of a 24-pixel brick. At x = 12, y = 10 the row is 1 and bx is 0,
    // the left edge of a brick.
    const int bx = (x + (row % 2) * 12) % 24, by = y % 10;
    const float dx = static_cast<float>(x - 160) / 180.0f,
                dy = static_cast<float>(y - 120) / 140.0f;
    // The shade is 0.75 at (160, 120) and falls by 0.7 over one radius, 180 pixels across or 140
    // down.
    float s = 0.75f - 0.7f * std::sqrt(dx * dx + dy * dy);
    // Joints are tested before lit edges, so a pixel that is both stays dark.
    if (by == 9 || bx == 23)
      s = 0.02f;
    else if (by == 0 || bx == 0)
      s += 0.12f;
    return s + 0.04f * Grain(x, y, 5);
  });

  const Mask title = type.Render(Face::kBold, "TROMPELINO", 34.0f, 280, 1.0f);
  const LetterStyle s{
      .face = gold, .top = 1.0f, .bottom = 0.35f, .outline = ink, .depth = 5, .side = side};
  DrawLetteringCentred(c, title, {10, 10, 309, 62}, s);
  const LetterStyle small{.face = cream, .top = 1.0f, .bottom = 0.6f, .outline = ink};
  // The 0 leaves the width unlimited; it is passed only to reach the tracking of 1.5.
  DrawLetteringCentred(c, type.Render(Face::kCondensed, "MENU PRINCIPAL", 7.0f, 0, 1.5f),
                       {0, 68, 319, 78}, small);

  for (int i = 0; i < 5; ++i)
    DrawButton(c, type, ZoneBox(kMenuEntryZones[i]), kEntryLabels[i],
               {faces[i], cream, ink, label_shadow});

  DrawLettering(c, type.Render(Face::kCondensed, "ESC PARA SALIR", 6.0f), 6, 189, small);
  const Mask group = type.Render(Face::kCondensed, "FERRO NUBE 1998", 6.0f);
  // Aligned by its right side: the last inked column is 312 whatever the text's width. Both
  // footers share face and size, so y = 189 gives them one baseline.
  DrawLettering(c, group, 313 - group.width, 189, small);
  // Must follow the last Add or AddRamp, since Build copies the entries as they are then.
  p.palette = b.Build();
  return p;
}

}  // namespace assets
