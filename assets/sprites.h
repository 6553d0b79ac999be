// The sprites (.spr), all in "Trompe.pal", grouped by the file that makes them. Called by
// MakeDataFiles once per run; each returns fresh canvases under their file names.
#pragma once

#include <string>
#include <vector>

#include "canvas.h"
#include "lettering.h"

namespace assets {

struct NamedSprite {
  std::string name;
  Canvas image;
};

// The eight bricks (16 x 8), "Bola.spr" (10 x 10), "Pala.spr" (40 x 8) and "Vidas.spr".
std::vector<NamedSprite> MakePieces();
// "L1.spr" .. "L15.spr": a spinning top, one turn of its stripes, 32 x 16 each.
std::vector<NamedSprite> MakeAnimation();
// "GameOver.spr" and "Feliz.spr", the pictures laid over the last frame of a game.
std::vector<NamedSprite> MakeEndPictures(const Typefaces& type);
// "S_Barra.spr" (the slider knob, 7 x 13) and "S_Number.spr" (the marker ring, 15 x 20).
std::vector<NamedSprite> MakeControls();

}  // namespace assets
