/* The least an SDL2 program does to show what the game shows, the reference of the window
 * benchmark. `minimal-window still`: a 960 x 720 window with one filled surface, then it waits
 * for events. `minimal-window play`: a 320 x 200 frame of 256 colours with a ball moving over
 * it, converted through its palette to 32 bits (SDL blits no 8-bit frame to a window directly),
 * scaled to the window and presented 70 times a second, as a game in play does.
 * Built by tools/bench, which checks each by a screenshot. */
#include <SDL.h>
#include <stdint.h>
#include <string.h>

enum { kWidth = 960, kHeight = 720, kFrameWidth = 320, kFrameHeight = 200 };

static int quit_requested(void) {
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    if (event.type == SDL_QUIT) return 1;
  }
  return 0;
}

static void still(SDL_Window* window) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  SDL_FillRect(surface, NULL, SDL_MapRGB(surface->format, 0, 0, 170));
  SDL_UpdateWindowSurface(window);
  SDL_Event event;
  while (SDL_WaitEvent(&event) != 0 && event.type != SDL_QUIT) {
  }
}

static void play(SDL_Window* window) {
  SDL_Surface* frame =
      SDL_CreateRGBSurfaceWithFormat(0, kFrameWidth, kFrameHeight, 8, SDL_PIXELFORMAT_INDEX8);
  SDL_Color colours[256];
  for (int i = 0; i < 256; ++i) {
    colours[i] = (SDL_Color){(Uint8)i, (Uint8)(255 - i), (Uint8)(i * 7), 255};
  }
  SDL_SetPaletteColors(frame->format->palette, colours, 0, 256);
  SDL_Surface* colour = SDL_CreateRGBSurfaceWithFormat(
      0, kFrameWidth, kFrameHeight, 32, SDL_GetWindowSurface(window)->format->format);
  const Uint64 ticks = SDL_GetPerformanceFrequency();
  const Uint64 start = SDL_GetPerformanceCounter();
  int x = 0, dx = 1;
  for (Uint64 n = 1; !quit_requested(); ++n) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    SDL_FillRect(frame, NULL, 17);
    SDL_Rect ball = {x, 100, 10, 10};
    SDL_FillRect(frame, &ball, 200);
    x += dx;
    if (x == 0 || x == kFrameWidth - 10) dx = -dx;
    SDL_BlitSurface(frame, NULL, colour, NULL);
    SDL_BlitScaled(colour, NULL, surface, NULL);
    SDL_UpdateWindowSurface(window);
    const Uint64 due = start + n * ticks / 70;
    const Uint64 now = SDL_GetPerformanceCounter();
    if (due > now) SDL_Delay((Uint32)((due - now) * 1000 / ticks));
  }
  SDL_FreeSurface(colour);
  SDL_FreeSurface(frame);
}

int main(int argc, char** argv) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("minimal", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        kWidth, kHeight, 0);
  if (window == NULL) return 1;
  if (argc > 1 && strcmp(argv[1], "play") == 0) {
    play(window);
  } else {
    still(window);
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
