/* Preloaded into a window program by tools/bench: when the program first puts a frame on
 * screen, writes to $BENCH_FIRST_FRAME the microseconds since $BENCH_T0 (the real time, in
 * microseconds, at which the program was started), the processor time it used until then in
 * microseconds, the peak resident memory in kB and the number of threads, and ends the process. The
 * same for every program measured, so that only what each program does before its first frame
 * differs. Built by tools/bench. */
#define _GNU_SOURCE
#include <SDL.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

static long long status_field(const char* name) {
  FILE* status = fopen("/proc/self/status", "r");
  if (status == NULL) return -1;
  char line[256];
  long long value = -1;
  const size_t length = strlen(name);
  while (fgets(line, sizeof line, status) != NULL) {
    if (strncmp(line, name, length) == 0 && line[length] == ':') {
      value = atoll(line + length + 1);
      break;
    }
  }
  fclose(status);
  return value;
}

static void first_frame_shown(void) {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  const char* start = getenv("BENCH_T0");
  const char* out = getenv("BENCH_FIRST_FRAME");
  if (start != NULL && out != NULL) {
    const long long us = (long long)now.tv_sec * 1000000 + now.tv_nsec / 1000 - atoll(start);
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    const long long cpu = (long long)(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000 +
                          usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
    FILE* file = fopen(out, "w");
    if (file != NULL) {
      fprintf(file, "%lld %lld %lld %lld\n", us, cpu, status_field("VmHWM"),
              status_field("Threads"));
      fclose(file);
    }
  }
  _exit(0);
}

#define SHOWN_AFTER(name, params, args)                         \
  int name params {                                             \
    int(*real) params = (int(*) params)dlsym(RTLD_NEXT, #name); \
    const int result = real args;                               \
    first_frame_shown();                                        \
    return result;                                              \
  }

SHOWN_AFTER(SDL_UpdateWindowSurface, (SDL_Window * window), (window))
SHOWN_AFTER(SDL_UpdateWindowSurfaceRects, (SDL_Window * window, const SDL_Rect* rects, int count),
            (window, rects, count))

void SDL_RenderPresent(SDL_Renderer* renderer) {
  void (*real)(SDL_Renderer*) = (void (*)(SDL_Renderer*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
  real(renderer);
  first_frame_shown();
}
