// trompelino-assets DIR [--preview DIR2] [--icons DIR3]: writes every data file the game reads
// into DIR, with --preview also PNGs of them into DIR2, with --icons the program's icons into
// DIR3 as a hicolor theme folder.
#include <cstdio>
#include <exception>
#include <string_view>

#include "datafiles.h"
#include "icons.h"
#include "preview.h"

int main(int argc, char** argv) {
  const char* preview = nullptr;
  const char* icons = nullptr;
  bool usable = argc % 2 == 0;
  for (int i = 2; usable && i + 1 < argc; i += 2) {
    const std::string_view option = argv[i];
    if (option == "--preview") {
      preview = argv[i + 1];
    } else if (option == "--icons") {
      icons = argv[i + 1];
    } else {
      usable = false;
    }
  }
  if (!usable) {
    std::fprintf(stderr, "usage: trompelino-assets DIR [--preview DIR2] [--icons DIR3]\n");
    return 2;
  }
  try {
    const auto files = assets::MakeDataFiles();
    assets::WriteDataFiles(argv[1], files);
    if (preview != nullptr) assets::WritePreview(preview, files);
    if (icons != nullptr) assets::WriteIcons(icons, files);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "trompelino-assets: %s\n", e.what());
    return 1;
  }
  return 0;
}
