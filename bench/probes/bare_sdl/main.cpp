// The least an SDL program waiting in its window costs under Wine, measured beside the game
// by bench/idle_wine.sh: SDL's video (with --pads its game controllers too), a window of
// the game's size, and a wait for events until it is closed. Whatever the game's title
// costs above this is its own.
// Usage: snirkel_bare_sdl [--pads]
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  SDL_SetMainReady();
  const bool pads = argc == 2 && std::strcmp(argv[1], "--pads") == 0;
  if (SDL_Init(SDL_INIT_VIDEO | (pads ? SDL_INIT_GAMECONTROLLER : 0)) != 0) {
    std::fprintf(stderr, "snirkel_bare_sdl: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window =
      SDL_CreateWindow("bare SDL", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480, 0);
  if (window == nullptr) {
    std::fprintf(stderr, "snirkel_bare_sdl: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  for (SDL_Event event; SDL_WaitEvent(&event) == 1 && event.type != SDL_QUIT;) {
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
