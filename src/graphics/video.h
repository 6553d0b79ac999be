// Video modes. Both use the screen-clearing form of the BIOS call; the DAC then holds the
// adapter's default colours.
#pragma once

// 320 x 200, 256 colours (mode 13h). Called by start-up.
void SetGraphicsMode();
// 80 x 25 colour text (mode 03h). Called by the main menu on the way out.
void SetTextMode();
