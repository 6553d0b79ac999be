// "config.dib": the speed slider, the lives and start-level numbers in their boxes and the exit
// button. Each number stands centred on the marker that frames it when chosen, inside its box.
#include <string>

#include "pictures.h"
#include "trompe_palette.h"
#include "ui.h"

namespace assets {
namespace {

// Each number's well fills its zone; the number stands centred on the marker drawn over it
// when chosen, whose left edge is one pixel left of the zone.
void Numbers(Canvas& c, const Typefaces& type, const ScreenRect* zones, int n) {
  const TrompeColours& t = Trompe();
  for (int i = 0; i < n; ++i) {
    const Box b = ZoneBox(zones[i]);
    DrawWell(c, b, t.steel, t.navy, 0.3f, 0.12f);
    const Mask m = type.Render(Face::kBold, std::to_string(i + 1), 10.0f);
    const LetterStyle s{.face = t.gold, .top = 1.0f, .bottom = 0.55f, .outline = t.ink};
    const int cx = b.x0 - 1 + 7;
    DrawLettering(c, m, cx - m.width / 2, b.y0 + (b.Height() - m.baseline) / 2, s);
  }
}

}  // namespace

Canvas MakeConfigPicture(const Typefaces& type) {
  const TrompeColours& t = Trompe();
  Canvas c(320, 200);
  DrawPlate(c, {0, 0, 319, 199}, t.steel, 0.36f, 0.22f);
  DrawTrompeTitle(c, type, {10, 6, 309, 40}, "CONFIGURACION", 22.0f, 3);
  const Box well{6, 48, 313, 143};
  Bevel(c, well, t.steel, 2, false);
  VerticalGradient(c, well.Inset(2), t.navy, 0.2f, 0.1f);

  DrawTrompeLabel(c, type, 16, 66, "VELOCIDAD", 10.0f, t.cream, 126);
  DrawTrompeLabel(c, type, 16, 90, "VIDAS", 10.0f, t.cream, 126);
  DrawTrompeLabel(c, type, 16, 119, "NIVEL INICIAL", 10.0f, t.cream, 126);

  // The slider's track: the knob, 7 pixels wide, has its left edge anywhere in the zone, so the
  // track runs 6 pixels past the zone's right, inside a well of its own.
  const Box zone = ZoneBox(kSpeedSliderZone);
  const Box track{zone.x0, zone.y0, zone.x1 + 6, zone.y1};
  const int length = track.x1 - track.x0;
  DrawWell(c, {track.x0 - 2, track.y0 - 1, track.x1 + 2, track.y1 + 1}, t.steel, t.navy, 0.08f,
           0.04f);
  ShadeBox(c, {track.x0, 69, track.x1, 71}, t.fire, [&](int x, int) {
    return 0.15f + 0.8f * static_cast<float>(x - track.x0) / static_cast<float>(length);
  });
  for (int x = track.x0; x <= track.x1; x += length / 8) {
    c.Set(x, track.y0 + 1, t.steel.At(0.6f));
    c.Set(x, track.y1 - 1, t.steel.At(0.6f));
  }
  const LetterStyle sign{.face = t.cream, .bottom = 0.7f, .shadow = t.ink};
  DrawLetteringCentred(c, type.Render(Face::kBold, "-", 10.0f), {150, 63, 160, 77}, sign);
  DrawLetteringCentred(c, type.Render(Face::kBold, "+", 10.0f), {292, 63, 304, 77}, sign);

  Numbers(c, type, kLivesZones, 5);
  Numbers(c, type, kStartLevelZones, 6);

  DrawButton(c, type, ZoneBox(kConfigExitZone), "SALIR", TrompeButton());
  DrawEngraving(c, type, {100, 173, 312, 187}, "ELIGE CON EL RATON", 7.0f);
  return c;
}

}  // namespace assets
