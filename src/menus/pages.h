// The four text pages of the information screens, drawn over the background in the work buffer.
// Titles in font 1, every other line in font 3; each line is one DrawText call.
#pragma once

#include "graphics/screenbuffer.h"

// Called by InfoScreens for the instructions (page set other than 1): how to play, then the
// brick types. Draw text into target only.
void DrawInstructionsPage1(ScreenBuffer* target);
void DrawInstructionsPage2(ScreenBuffer* target);

// Called by InfoScreens for the greetings (page set 1). Draw text into target only.
void DrawGreetingsPage1(ScreenBuffer* target);
void DrawGreetingsPage2(ScreenBuffer* target);
