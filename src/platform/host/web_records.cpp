/*
 * Has the page store the player's folder when the bytes of records.dat differ from those last
 * seen; WatchRecords must take the first copy before the program runs.
 */
#include "platform/host/web_records.h"

#include <emscripten.h>

#include <fstream>
#include <iterator>
#include <string>

EM_JS(void, PageStoreFolder, (), { Module.storePlayerFolder(); });

namespace host {
namespace {

std::string seen;

std::string Records() {
  // A file that cannot be opened reads as empty.
  std::ifstream in(std::string(kPlayerFolder) + "/records.dat", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

void WatchRecords() {
  seen = Records();
}

void StoreRecordsIfWritten() {
  std::string now = Records();
  if (now == seen) return;
  seen = std::move(now);
  PageStoreFolder();
}

}  // namespace host
