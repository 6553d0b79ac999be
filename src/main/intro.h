// The intro: the logo and the presentation picture, each faded in, held and faded out.
#pragma once

// Called once by start-up, in graphics mode. Each picture stays up at least its wait (3 s, 5 s)
// and then until a key is pending; keys before and during the logo's wait are thrown away, the
// key that ends the presentation is left for the main menu. Returns with the DAC black, the
// presentation still in video memory and its palette in CurrentPalette, nothing allocated.
void ShowIntro();
