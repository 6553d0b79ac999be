// trompelino: the game in a window.
#include <cstdio>
#include <exception>

#include "main/program.h"
#include "platform/host/window_host.h"
#include "platform/pc/pc.h"

int main() {
  pc::Boot();
  try {
    host::WindowHost window;
    pc::AttachHost(&window);
    int code = 0;
    try {
      RunProgram();
    } catch (const pc::ProgramEnd& end) {
      code = end.code;
    }
    pc::AttachHost(nullptr);
    return code;
  } catch (const pc::Fault& fault) {
    std::fprintf(stderr, "trompelino: fault of the program: %s\n", fault.what.c_str());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "trompelino: %s\n", error.what());
  }
  pc::AttachHost(nullptr);
  return 70;
}
