// Two runs of the game in one process start alike: a run that leaves the program's variables as
// it pleases (the left button held, the menu's palette loaded) changes nothing of the next.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "data_files.h"
#include "datafiles.h"
#include "graphics/pictures.h"
#include "graphics/screenbuffer.h"
#include "host/script/script.h"
#include "host/script/script_runner.h"
#include "input/mouse.h"
#include "machine_fixture.h"
#include "main/program.h"
#include "pc/input_calls.h"
#include "pc/machine.h"
#include "runtime/keys.h"
#include "runtime/runerror.h"
#include "runtime/trace.h"

namespace {

// Says what the program's variables hold as it starts, then changes them: the pointer's
// state by the driver's events, the palette by a file.
void Program() {
  const MouseStateRecord& m = MouseState;
  unsigned palette = 0;
  for (const uint8_t v : CurrentPalette.value) palette += v;
  TraceLine("start " + std::to_string(m.leftButton) + ' ' + std::to_string(m.rightButton) + ' ' +
            std::to_string(m.handlerBusy) + ' ' + std::to_string(m.rawX) + ' ' +
            std::to_string(m.y) + ' ' + std::to_string(m.screenX) + ' ' + std::to_string(palette));
  InitMouse();
  LoadPalette("test.pal", 0);
  while (!KeyPressed()) PollMouse();
  EndProgram(0);
}

class TwoRuns : public testing_support::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    assets::WriteDataFiles(".", assets::MakeDataFiles());
  }

  // The run's standard output and trace.
  std::string Run(const std::string& script, const std::string& trace,
                  void (*program)() = RunProgram) {
    std::vector<host::Command> commands;
    host::ScriptError error;
    EXPECT_TRUE(host::ParseScript(script, commands, error)) << error.message;
    host::RunOptions options;
    options.traceFile = trace;
    std::ostringstream out, err;
    EXPECT_EQ(host::RunScript(commands, "t", options, program, out, err), host::kScriptDone)
        << err.str();
    std::ifstream in(trace, std::ios::binary);
    return out.str() + std::string(std::istreambuf_iterator<char>(in), {});
  }
};

constexpr const char* kToMenu =
    "key space\nuntil dac logotipo.pal within 3000\nkey space\n"
    "until dac presenta.pal within 6000\nkey space\nuntil dac menus.pal within 9000\n";

TEST_F(TwoRuns, EachFindsTheProgramsVariablesZero) {
  WriteFile("test.pal", testing_support::PaletteFile(40));
  const std::string script =
      "move 100 50\npress left\npress right\nwait 10\nkey space\nuntil exit 0\n";
  const std::string first = Run(script, "first.trace", Program);
  EXPECT_EQ(first, "exit 0\nstart 0 0 0 0 0 0 0\n");
  EXPECT_EQ(Run(script, "second.trace", Program), first);
}

TEST_F(TwoRuns, TheGamePlayedAgainTracesTheSame) {
  // Into a game and out of it by the menu's pointer, so that the trace has frames.
  const std::string play =
      std::string(kToMenu) + "click 160 93\nwait 4000\nkey esc\nwait 3000\nmark played\n";
  const std::string first = Run(play, "first.trace");
  // The left button pressed and never released, the pointer on the menu's first entry.
  Run(std::string(kToMenu) + "move 160 93\npress left\nwait 50\n", "between.trace");
  EXPECT_EQ(Run(play, "second.trace"), first);
}

// The machine record is plain state: a copy taken mid-run is equal to it, and two runs have
// equal records at the same moments, but for the display's count of changes (and the counts that
// are taken from it), which goes on across a boot so that no host takes the second machine's
// screen for the first's.
TEST_F(TwoRuns, TheMachineRecordIsTheSameAtTheSameMoments) {
  std::vector<pc::Machine> records[2];
  for (std::vector<pc::Machine>& seen : records) {
    pc::Boot();
    host::SetCurrentDirectory({"."});
    testing_support::TestHost at;
    pc::AttachHost(&at);
    const auto look = [&seen] {
      seen.push_back(pc::State());
      EXPECT_EQ(seen.back(), pc::State());
    };
    // Through the presentation into the menu, the pointer moved over it.
    for (const uint64_t ms : {1000u, 3000u, 6000u, 9000u}) at.At(ms - 1, look);
    for (const uint64_t ms : {1000u, 3000u, 6000u}) at.At(ms, [] { pc::PushKeystroke(' ', 0x39); });
    at.At(9500, [] { pc::MouseMoveTo(200, 93); });
    at.At(9600, look);
    at.At(10000, [] { pc::Terminate(0); });
    EXPECT_EQ(EndCode(RunProgram), 0);
    pc::AttachHost(nullptr);
  }
  ASSERT_EQ(records[0].size(), 5u);
  ASSERT_EQ(records[1].size(), records[0].size());
  EXPECT_NE(records[0][3], records[0][4]) << "the pointer moved";
  const uint64_t boots = records[1][0].displayChanges - records[0][0].displayChanges;
  EXPECT_GT(boots, 0u);
  for (size_t i = 0; i < records[0].size(); ++i) {
    pc::Machine second = records[1][i];
    second.displayChanges -= boots;
    if (second.pointerShownUntil != 0) second.pointerShownUntil -= boots;
    for (uint64_t& row : second.rowChanges) row -= boots;
    EXPECT_EQ(second, records[0][i]) << "moment " << i;
  }
}

}  // namespace
