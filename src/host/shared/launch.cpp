/*
 * Carries one run from the machine's start to its recorded end. StartMachine prepares the machine
 * before a host exists; RunOnHost then holds an Attached for the whole call, so its destructor
 * detaches recorder, host and trace on every way out. The ways a program can end arrive as
 * exceptions and become one RunEnd, whose stamp and reason close the session.
 */
#include "host/shared/launch.h"

#include "host/disk/folder_disk.h"
#include "host/session/session_recorder.h"
#include "host/shared/input_layer.h"
#include "host/shared/trace_file.h"

namespace host {
namespace {

// Everything a run attaches, detached however the run is left.
class Attached {
 public:
  Attached(pc::Host& host, SessionRecorder* recorder, std::ofstream* trace) {
    RecordInto(recorder);
    pc::AttachHost(&host);
    if (trace != nullptr) TraceTo(trace);
  }
  ~Attached() {
    TraceTo(nullptr);
    pc::AttachHost(nullptr);
    RecordInto(nullptr);
  }
  Attached(const Attached&) = delete;
  Attached& operator=(const Attached&) = delete;
};

}  // namespace

void StartMachine(const MachineStart& start) {
  pc::Boot(start.heapLimit);
  host::SetCurrentDirectory(start.folders.empty() ? std::vector<std::string>{"."} : start.folders);
  // RunOnHost sets the recorder only later, so this unplugging is no event of the session.
  if (!start.mouseDriver) MouseDriverPlugged(false);
}

RunEnd RunOnHost(pc::Host& host, void (*program)(), SessionRecorder* recorder, std::ofstream* trace,
                 const std::function<bool()>& stoppedByHost) {
  const Attached attached(host, recorder, trace);
  RunEnd end;
  // The session's end is stamped before the detaching starts the count of idle points afresh.
  try {
    program();
    // Thrown inside the try, so the Fault handler below catches it.
    throw pc::Fault{"the program returned without ending"};
  } catch (const pc::ProgramEnd& ended) {
    end.code = ended.code;
    // The first test matters: calling an empty std::function throws.
    end.how = stoppedByHost && stoppedByHost() ? RunEnd::How::Stopped : RunEnd::How::Exit;
    if (end.how == RunEnd::How::Exit && end.code != 0) end.failedFile = pc::FailedFile();
  } catch (const StopProgram&) {
    pc::CloseAllFiles();
    end.how = RunEnd::How::Stopped;
  } catch (const pc::Fault& fault) {
    end.how = RunEnd::How::Fault;
    end.fault = fault.what;
  }
  // At idle point {5000, 2} a stop is stamped {5000, 2}; an exit with the clock unchanged gets
  // {5000, 3}.
  end.at = end.how == RunEnd::How::Stopped ? CurrentStamp() : NextStamp();
  if (recorder != nullptr) {
    switch (end.how) {
      case RunEnd::How::Exit:
        end.sessionWritten = recorder->Finish(end.at, EndReason::Exit, end.code);
        break;
      case RunEnd::How::Stopped:
        end.sessionWritten = recorder->Finish(end.at, EndReason::Closed);
        break;
      case RunEnd::How::Fault:
        end.sessionWritten = recorder->Finish(end.at, EndReason::Fault);
        break;
    }
  }
  return end;
}

}  // namespace host
