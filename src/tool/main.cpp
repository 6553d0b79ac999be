// trompelino-tool: export, import and checking of the game's data files, and level sheets.
#include <algorithm>
#include <exception>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/shared/data_folders.h"
#include "host/shared/mods.h"
#include "host/shared/printable.h"
#include "tool/check.h"
#include "tool/export.h"
#include "tool/gamefiles.h"
#include "tool/import.h"
#include "tool/level_sheet.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kHelp =
    "usage: trompelino-tool [OPTION]... COMMAND ARGUMENT...\n"
    "Export, import and check the game's data files; draw the levels of a level file.\n"
    "\n"
    "  export DATA OUT            every data file of the folder DATA into the folder OUT:\n"
    "                             pictures, sprites and fonts as indexed PNGs in the palette\n"
    "                             they are shown with (a font with a text index of its glyphs),\n"
    "                             the level file as it is, the high scores as text\n"
    "  import SRC DATA            the reverse: the exported files in the folder SRC (or the one\n"
    "                             file SRC) made into data files in the folder DATA; every file\n"
    "                             is checked first, and nothing is written when one is refused\n"
    "  check [--mod] DATA         checks the folder DATA the way the game reads it; with --mod,\n"
    "                             DATA is a mod (a folder, or a mod's name in mods/ of the\n"
    "                             player's folder), looked up before the game's data. Prints\n"
    "                             FILE:LINE: problems; exits 1 when there is an error\n"
    "  levels [--mod DIR] FILE OUT.png\n"
    "                             a sheet of every level of the level file FILE, drawn with the\n"
    "                             game's sprites (those of the mod DIR first); nothing is drawn\n"
    "                             when check finds an error there\n"
    "\n"
    "  --data DIR                 the game's data folder, for what a mod or an export lacks\n"
    "                             (default: the one the game uses, found beside this program)\n"
    "  --help                     this text\n"
    "  --version                  the program's name and version\n";

// A mod named as the game's --mod names it: a folder, else a mod of the player's mods folder
// (that of --data DIR, when given).
fs::path ModFolder(const std::string& value, const fs::path& given) {
  host::DataFolders data;
  std::string dir, problem;
  if (!host::ChosenFolders(given.string(), data, problem) ||
      !host::FindMod(value, data, dir, problem)) {
    std::error_code ec;
    // The value is used as a plain path when no data folder is known or something of that name
    // exists; otherwise the lookup's problem is thrown. With the error code, a path that cannot be
    // examined counts as not existing instead of throwing.
    if (data.folders.empty() || fs::exists(value, ec)) return value;
    throw std::runtime_error(problem);
  }
  return dir;
}

// Returns 2 so that main can hand it straight on as the exit code, apart from the 1 that check
// gives for errors in the data.
int Usage(const std::string& problem) {
  std::cerr << "trompelino-tool: " << problem << "\n" << kHelp;
  return 2;
}

}  // namespace

// Sorts the arguments into options and operands first, then picks the command by its name and its
// exact number of operands. What a command throws is printed by the one handler at the end.
int main(int argc, char** argv) {
  std::vector<std::string_view> args;
  fs::path given;
  bool mod = false;
  fs::path modDir;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help") {
      std::cout << kHelp;
      return 0;
    }
    if (arg == "--version") {
      std::cout << "trompelino-tool " << TROMPELINO_VERSION << '\n';
      return 0;
    }
    // --mod takes a folder only once levels has been read as the command; otherwise it is the
    // plain flag of check. So "levels --mod DIR FILE OUT.png" works, while "--mod DIR levels"
    // would make DIR the command.
    if (arg == "--data" || (arg == "--mod" && !args.empty() && args[0] == "levels")) {
      if (i + 1 >= argc) return Usage(std::string(arg) + " needs a folder");
      (arg == "--data" ? given : modDir) = argv[++i];
    } else if (arg == "--mod") {
      mod = true;
    } else if (arg.starts_with("--")) {
      return Usage("unknown option " + std::string(arg));
    } else {
      // What is left, a word with a single dash included, is the command or an operand, so --data
      // may stand before, between or after them.
      args.push_back(arg);
    }
  }
  if (args.empty()) return Usage("no command");
  const std::string_view command = args[0];
  const size_t operands = args.size() - 1;
  // May be empty when no folder is found: export and import are handed it as it is, while
  // needStandard stops levels and check --mod.
  const fs::path standard = given.empty() ? tool::StandardDataFolder() : given;
  // Throws, so it belongs inside the try below, where the message is printed and the exit code
  // becomes 2.
  const auto needStandard = [&] {
    if (standard.empty()) {
      throw std::runtime_error("the game's data folder is not found; name it with --data DIR");
    }
  };
  try {
    if (command == "export" && operands == 2) {
      tool::ExportData(args[1], standard, args[2], std::cout);
    } else if (command == "import" && operands == 2) {
      tool::ImportData(args[1], args[2], standard, std::cout, std::cerr);
    } else if (command == "check" && operands == 1) {
      tool::Folders folders = {args[1]};
      if (mod) {
        needStandard();
        folders = {ModFolder(std::string(args[1]), given), standard};
      }
      // Each problem is printed, but only an error turns the exit code to 1.
      bool failed = false;
      for (const tool::Problem& p : tool::CheckData(folders)) {
        std::cout << tool::FormatProblem(p) << '\n';
        failed = failed || p.error;
      }
      return failed ? 1 : 0;
    } else if (command == "levels" && operands == 2) {
      needStandard();
      tool::Folders folders;
      if (!modDir.empty()) folders.push_back(ModFolder(modDir.string(), given));
      folders.push_back(standard);
      // All levels are drawn before the output is touched: when DrawLevels throws, no sheet is
      // written.
      const tool::LevelPictures levels = tool::DrawLevels(args[1], folders);
      tool::WriteLevelSheet(levels, args[2]);
      std::cout << args[2] << ": " << tool::Count(levels.frames.size(), "level") << '\n';
    } else {
      return Usage("bad command line");
    }
  } catch (const std::exception& e) {
    // 1 is check's "the data has errors"; a file the tool could not read, use or write is 2,
    // as it is for the game's other programs.
    std::string_view text = e.what();
    // One exception may carry many lines, as ImportProblems does, and each gets the program's name
    // in front. For two lines of one letter each, the first turn removes 2 characters and the
    // second 1: the last line has no newline after it, and the min keeps the cut within the text.
    while (!text.empty()) {
      const size_t end = std::min(text.find('\n'), text.size());
      std::cerr << "trompelino-tool: " << host::Printable(text.substr(0, end)) << '\n';
      text.remove_prefix(std::min(end + 1, text.size()));
    }
    return 2;
  }
  return 0;
}
