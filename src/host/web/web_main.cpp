// The game in a web page: started by the page's script once the data and the player's folder
// are loaded.
#include <emscripten.h>

#include <cstdio>

#include "host/shared/launch.h"
#include "host/web/web_host.h"
#include "host/web/web_records.h"
#include "main/program.h"
#include "pc/pc.h"

EM_JS(void, PageEnded, (int code), { Module.ended(code); });

int main() {
  // The player's folder over the game's: records.dat is written into the first.
  host::StartMachine({.folders = {host::kPlayerFolder, host::kGameFolder}});
  host::WatchRecords();
  host::WebHost page;
  const host::RunEnd end = host::RunOnHost(page, RunProgram);
  int code = end.code;
  if (end.how == host::RunEnd::How::Fault) {
    std::fprintf(stderr, "trompelino: fault of the program: %s\n", end.fault.c_str());
    code = 70;
  }
  page.ShowLast();
  PageEnded(code);
  return code;
}
