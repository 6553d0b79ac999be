// The player's folder as one file, the same the web page exports and imports: a POSIX tar
// (ustar) of the player's own files, by their paths in the folder: records.dat, the mods'
// tables (scores/NAME-DIGEST/records.dat, and mods/NAME/records.dat as earlier versions kept
// them), screenshots (NAME.png) and sessions (NAME.rec), those two also
// one folder down. Each name of letters, digits, '.', '_' and '-', none starting with '.'; every
// records.dat from 45 bytes (the five records) to 64 KiB; a file at most 64 MiB, 1000 at most.
#pragma once

#include <string>

namespace host {

// Whether path (inside the folder, '/' between names) is one of the player's files.
bool IsPlayerFile(const std::string& path);

// Called by `trompelino --export FILE`: the player's files in folder, regular files only (a link
// is left out), as a tar at file (written whole, never through a link). False, with problem
// saying why, when the folder cannot be read or the file written.
bool ExportPlayerFolder(const std::string& folder, const std::string& file, std::string& problem);

// Called by `trompelino --import FILE`: each file of the tar at file written into folder, in the
// place of the file of that name (whole, never through a link); the folder's other files stay.
// The tar is checked whole first: anything but a regular player's file (a link, a device, a
// name outside the folder) or a table of the wrong size refuses it all, and nothing is written.
// False with damaged set when the tar is refused, false with damaged clear when the folder could
// not take it, with problem saying why.
bool ImportPlayerFolder(const std::string& file, const std::string& folder, bool& damaged,
                        std::string& problem);

}  // namespace host
