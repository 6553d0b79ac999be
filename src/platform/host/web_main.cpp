// The game in a web page: started by the page's script once the data and the player's folder
// are loaded.
#include <emscripten.h>

#include <cstdio>

#include "main/program.h"
#include "platform/host/web_host.h"
#include "platform/host/web_records.h"
#include "platform/pc/pc.h"

EM_JS(void, PageEnded, (int code), { Module.ended(code); });

int main() {
  pc::Boot();
  // The player's folder over the game's: records.dat is written into the first.
  pc::SetCurrentDirectory({host::kPlayerFolder, host::kGameFolder});
  host::WatchRecords();
  host::WebHost page;
  pc::AttachHost(&page);
  int code = 70;
  try {
    RunProgram();
  } catch (const pc::ProgramEnd& end) {
    code = end.code;
  } catch (const pc::Fault& fault) {
    std::fprintf(stderr, "trompelino: fault of the program: %s\n", fault.what.c_str());
  }
  page.ShowLast();
  pc::AttachHost(nullptr);
  PageEnded(code);
  return code;
}
