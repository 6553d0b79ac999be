// The high scores as the core's save memory: the frontend keeps the 45 bytes of records.dat
// (the same file every other host writes) as its save file, with or without a save folder of
// its own. Before the program starts the save memory becomes records.dat in the folder the game
// writes, and once the game has written that file it goes back into the save memory.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace host {

// Five records of 9 bytes.
constexpr size_t kRecordsBytes = 45;

class SaveMemory {
 public:
  // Called when the core is loaded, before the frontend fills the save memory with what it kept:
  // the table the game's data start with (records.dat as the folders hold it), for a frontend
  // that kept nothing.
  void Reset(const std::vector<std::string>& folders);
  uint8_t* Data() { return bytes_.data(); }
  // Called before the program starts: records.dat in folder with the save memory's bytes. False
  // when it cannot be written.
  bool Put(const std::string& folder);
  // Called after the program wrote a file, and whenever the frontend asks for the save memory:
  // records.dat back into the save memory.
  void Take();

 private:
  std::array<uint8_t, kRecordsBytes> bytes_{};
  bool found_ = false;  // the data hold a table
  std::string path_;
};

}  // namespace host
