// The smallest SDL program that shows one frame, as the floor that the game's own
// start-up is measured against (bench/startup.sh). With no argument it opens a
// window the way the game does and presents one frame; with --surface it draws one
// frame with SDL's software renderer into a surface, as a headless run would.
#include <SDL.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;

void DrawOne(SDL_Renderer* r) {
    SDL_SetRenderDrawColor(r, 24, 28, 40, 255);
    SDL_RenderClear(r);
    SDL_Rect box{kWidth / 4, kHeight / 4, kWidth / 2, kHeight / 2};
    SDL_SetRenderDrawColor(r, 240, 200, 80, 255);
    SDL_RenderFillRect(r, &box);
    SDL_RenderPresent(r);
}

int Surface() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = s ? SDL_CreateSoftwareRenderer(s) : nullptr;
    if (!r) {
        std::fprintf(stderr, "trivial: no software renderer: %s\n", SDL_GetError());
        return 1;
    }
    DrawOne(r);
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(s);
    return 0;
}

int Window() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "trivial: no video: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* w =
        SDL_CreateWindow("trivial", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth, kHeight, SDL_WINDOW_SHOWN);
    SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (w && !r) r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
    if (!r) {
        std::fprintf(stderr, "trivial: no window or renderer: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    SDL_PumpEvents();
    DrawOne(r);
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(w);
    SDL_Quit();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--surface") == 0) return Surface();
    return Window();
}
