// One run of the program on a host, from power-on to its end, the same for every host: the
// machine started as the run asks, the host attached, its input recorded, the trace written,
// the program run and its end caught, the session ended where the run ended, everything
// detached again. Called by the window's, the page's and the script runner's mains (and by
// tests with a program of their own); a new host is then its idle point, its pacing and a short
// main that calls these two.
//
// RunOnHost blocks until the program ends: the program runs on the calling thread and the host
// gets control back only at its idle points. A host driven from outside, one call a refresh,
// runs RunOnHost as a coroutine or on a thread of its own and hands control across at each idle
// point (libretro_lockstep.h).
#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "host/session/session.h"
#include "pc/pc.h"

namespace host {

class SessionRecorder;

// The machine the program finds when it starts.
struct MachineStart {
  uint32_t heapLimit = pc::kDefaultHeapLimit;
  bool mouseDriver = true;
  // The current directory's folders (host::SetCurrentDirectory); empty: the process's own.
  std::vector<std::string> folders;
};

// Powers the machine on: Boot with the heap, the mouse driver plugged or not, and the standard
// disk over the folders attached (host::SetCurrentDirectory). Called before the host is made,
// since a host may look at the display as it opens.
void StartMachine(const MachineStart& start);

// Thrown by a host at an idle point to stop the program there without it ending itself (a
// script that ended, a check that failed). RunOnHost closes every file, with what was written
// to it kept whole, as if the program had ended.
struct StopProgram {};

// How a run ended.
struct RunEnd {
  enum class How {
    Exit,     // the program ended itself, with code
    Stopped,  // the host stopped it: StopProgram, or a pc::ProgramEnd for which stoppedByHost
              // held (code is then the host's own)
    Fault,    // a fault of the program, fault says which
  };
  How how = How::Exit;
  int code = 0;
  std::string fault;
  // Where it ended, as its session's end is stamped: the idle point the host stopped it at, or
  // the one that would have come next.
  Stamp at;
  bool sessionWritten = true;  // false when the recorder could not write the session
  // After a run-time error of a file service: what it was doing with which file
  // ("reading /data/fondo.dib"), for the host to say on standard error; else empty.
  std::string failedFile;
};

// Attaches host, records its input into recorder and the trace into trace (each when not
// nullptr), runs program and catches its end. A program that returns is a fault. The session
// ends where the run did: at the idle point the host stopped it at, otherwise where the next
// idle point would have been. Detaches everything again, also when something else is thrown
// (an error of the host), which passes through with the session left to its recorder's
// destructor.
RunEnd RunOnHost(pc::Host& host, void (*program)(), SessionRecorder* recorder = nullptr,
                 std::ofstream* trace = nullptr, const std::function<bool()>& stoppedByHost = {});

}  // namespace host
