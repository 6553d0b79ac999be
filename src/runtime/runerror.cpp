#include "runtime/runerror.h"

#include <cstdio>
#include <string_view>

#include "pc/pc.h"

namespace {

// The place of a failure: a number for the source file and the line of the call.
uint16_t FileSegment(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  uint16_t hash = 0x1D0F;
  for (const char c : path) hash = static_cast<uint16_t>(hash * 31u + static_cast<uint8_t>(c));
  return hash;
}

}  // namespace

void RunError(uint16_t code, std::source_location where) {
  char report[48];
  std::snprintf(report, sizeof report, "Runtime error %03u at %04X:%04X.\r\n", code,
                FileSegment(where.file_name()), static_cast<unsigned>(where.line() & 0xFFFF));
  pc::ConsoleWrite(report);
  // The run time's codes of files: DOS's own below 100, its file errors from 100 on.
  if (code < 200) pc::KeepFailedFile();
  pc::Terminate(code);
}

void EndProgram(int code) {
  pc::Terminate(code);
}
