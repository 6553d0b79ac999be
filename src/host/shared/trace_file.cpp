/*
 * The sink is handed nothing but the line, so the file it writes to is kept in a global.
 */
#include "host/shared/trace_file.h"

#include "runtime/trace.h"

namespace host {
namespace {

std::ofstream* traceOut = nullptr;

void TraceToFile(std::string_view line) {
  traceOut->write(line.data(), static_cast<std::streamsize>(line.size()));
  traceOut->put('\n');
}

}  // namespace

void TraceTo(std::ofstream* file) {
  traceOut = file;
  SetTraceSink(file == nullptr ? nullptr : TraceToFile);
}

}  // namespace host
