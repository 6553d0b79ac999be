/*
 * Runs one fuzz input against the emulated machine. RunWithFile writes the input into a temporary
 * folder, which EnterFolder makes once and turns into the current directory, then boots the
 * machine, attaches the disk and host, and runs the target's body. Faults and leftover heap abort
 * the process.
 */
#include "harness.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/disk/folder_disk.h"
#include "pc/input_calls.h"
#include "pc/machine.h"
#include "pc/pc.h"

namespace fuzz {
namespace {

class FuzzHost final : public pc::Host {
 public:
  // Jumps the machine's clock to the requested time without really sleeping; Enter is queued only
  // when no key is waiting, so keys do not pile up.
  void Idle(uint64_t until) override {
    if (pc::Display().keystrokesWaiting == 0) pc::PushKeystroke(13, 0x1C);
    pc::AdvanceClock(until);
  }
  void ConsoleOutput(std::string_view) override {}
};

void EnterFolder() {
  static bool entered = false;
  if (entered) return;
  std::string pattern =
      (std::filesystem::temp_directory_path() / "trompelino-fuzz-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr || ::chdir(pattern.c_str()) != 0) {
    std::perror("trompelino fuzz: cannot make a folder");
    std::abort();
  }
  // Nothing a run leaves behind outlives the fuzzer.
  static const std::string folder = pattern;
  // The handler is registered after folder is constructed, so at exit it runs before that string
  // is destroyed.
  std::atexit([] { std::filesystem::remove_all(folder); });
  entered = true;
}

}  // namespace

void WriteFile(std::string_view name, std::string_view bytes) {
  EnterFolder();
  std::ofstream out{std::string(name), std::ios::binary | std::ios::trunc};
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Flushing here brings a failed write to light before the program reads the file.
  if (!out.flush()) {
    std::perror("trompelino fuzz: cannot write the input");
    std::abort();
  }
}

void RunWithFile(std::string_view name, const uint8_t* data, size_t size,
                 const std::function<void()>& body) {
  WriteFile(name, {reinterpret_cast<const char*>(data), size});
  static FuzzHost host;
  // One disk for every input: its watch sees each input written.
  static host::FolderDisk& disk = *new host::FolderDisk({"."});
  pc::Boot();
  pc::AttachDisk(&disk);
  pc::AttachHost(&host);
  try {
    body();
    // Reached only when body returns; a ProgramEnd skips the heap check.
    if (pc::State().heapInUse != 0) {
      std::fprintf(stderr, "trompelino fuzz: %u bytes of heap still held\n", pc::State().heapInUse);
      std::abort();
    }
  } catch (const pc::ProgramEnd&) {
  } catch (const pc::Fault& fault) {
    std::fprintf(stderr, "trompelino fuzz: fault of the program: %s\n", fault.what.c_str());
    std::abort();
  }
  pc::AttachHost(nullptr);
}

}  // namespace fuzz
