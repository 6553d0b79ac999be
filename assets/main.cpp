// trompelino-assets DIR [--preview DIR2]: writes every data file the game reads into DIR, and
// with --preview also PNGs of them into DIR2.
#include <cstdio>
#include <exception>
#include <string_view>

#include "datafiles.h"
#include "preview.h"

int main(int argc, char** argv) {
  if (argc != 2 && !(argc == 4 && std::string_view(argv[2]) == "--preview")) {
    std::fprintf(stderr, "usage: trompelino-assets DIR [--preview DIR2]\n");
    return 2;
  }
  try {
    const auto files = assets::MakeDataFiles();
    assets::WriteDataFiles(argv[1], files);
    if (argc == 4) assets::WritePreview(argv[3], files);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "trompelino-assets: %s\n", e.what());
    return 1;
  }
  return 0;
}
