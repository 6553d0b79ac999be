// The full-screen pictures (.dib), each made by its own file. Called by MakeDataFiles once per
// run; each returns a fresh 320 x 200 canvas and changes nothing else.
#pragma once

#include "canvas.h"
#include "lettering.h"
#include "palette.h"

namespace assets {

// A picture that comes with its own palette file.
struct Picture {
  Canvas image{320, 200};
  Palette palette{};
};

Picture MakeLogo(const Typefaces& type);     // "logotipo.dib" + "logotipo.pal"
Picture MakeTitle(const Typefaces& type);    // "presenta.dib" + "presenta.pal"
Picture MakeMenu(const Typefaces& type);     // "menus.dib" + "menus.pal"
Picture MakeCredits(const Typefaces& type);  // "creditos.dib" + "creditos.pal"

// Pictures in "Trompe.pal".
Canvas MakeConfigPicture(const Typefaces& type);   // "config.dib"
Canvas MakeInfoBackground(const Typefaces& type);  // "fondo.dib"
Canvas MakePlayfield(const Typefaces& type);       // "juego.dib"
Canvas MakeRecordsPicture(const Typefaces& type);  // "record.dib"

}  // namespace assets
