// What the parts of the emulated PC share among themselves; not part of its interface.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

#include "platform/pc/machine.h"

namespace pc {

// The game opens a font file and loads a sprite for every character it draws: the entry of the
// last one taken out of a map is kept and taken again by the next one put in, so that neither
// costs an allocation of its own.
template <class Map>
void PutReusing(Map& map, typename Map::node_type& spare, typename Map::key_type key,
                typename Map::mapped_type value) {
  if (spare.empty()) {
    map.emplace(key, std::move(value));
    return;
  }
  spare.key() = key;
  spare.mapped() = std::move(value);
  map.insert(std::move(spare));
}

template <class Map>
void TakeOutKeeping(Map& map, typename Map::node_type& spare, typename Map::iterator at) {
  spare = map.extract(at);
  spare.mapped() = {};
}

// Machine time passes to `until` through the host.
void IdleUntil(uint64_t until);
void SetDefaultPalette(uint8_t dac[kDacBytes]);
// An idle point paced like a busy loop.
void PacedIdle(PacedKind kind);
// What the console wrote, to the host's standard output.
void ConsoleToHost(std::string_view bytes);
// Something the display shows may have changed.
inline void DisplayChanged() {
  ++State().displayChanges;
}

}  // namespace pc
