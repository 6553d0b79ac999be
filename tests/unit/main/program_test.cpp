// Start-up: the notice on the text screen, the key that ends it, then graphics mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine_fixture.h"
#include "main/program.h"
#include "pc/input_calls.h"
#include "pc/pc.h"

namespace {

using testing_support::MachineTest;

class ProgramTest : public MachineTest {};

// RunProgram has to get past the key wait on its own clock, so the keystroke is scheduled for 250
// ms and the clock check below uses the same moment in microseconds.
TEST_F(ProgramTest, NoticeThenAKeyThenGraphicsMode) {
  // No data files: the intro's first palette ends the run right after the notice.
  host.At(250, [] { pc::PushKeystroke('a', 0x1E); });
  EXPECT_EQ(EndCode(RunProgram), 2);
  EXPECT_EQ(pc::State().mode, 0x13);
  EXPECT_EQ(pc::State().keyCount, 0) << "the key is consumed";
  EXPECT_GE(pc::Clock(), 250'000u);

  const std::string rule = std::string(60, '\xC4') + " ";
  // In the PC's code page 437, C4 is a horizontal line and A0, A1 and A2 are accented vowels. Some
  // literals are split after such a byte because a following f or d would be read as part of the
  // hex escape.
  const std::vector<std::string> notice = {
      "",
      "",
      rule,
      "    Trompelino Versi\xA2n 1.0.                  12 - V - 1998   ",
      rule,
      "",
      "  Este juego est\xA0 preparado para funcionar perfectamente en  ",
      "    un Pentium 133 con 16 Mb. de RAM. Si tu equipo no es este",
      "    entra en la opci\xA2n configurar del juego y ajusta la ",
      "    velocidad a tu gusto. Gracias.",
      "",
      "  Es necesario tener el rat\xA2n instalado para jugar!!! ",
      "",
      "  Equipo m\xA1nimo: 80286, tarjeta gr\xA0"
      "fica VGA y rat\xA2n   ",
      rule,
      "",
      "                          Pulsa una tecla para empezar ",
  };
  // One length per entry of notice, which bounds the loop: a new line needs its length here too.
  const size_t lengths[17] = {0, 0, 61, 61, 61, 0, 61, 61, 56, 34, 0, 54, 0, 54, 61, 0, 55};
  std::string expected;
  for (size_t i = 0; i < notice.size(); ++i) {
    EXPECT_EQ(notice[i].size(), lengths[i]) << "line " << i + 1;
    expected += notice[i] + "\r\n";
  }
  // Stops the test early, since substr past the end of the output would throw.
  ASSERT_GE(host.console.size(), expected.size());
  EXPECT_EQ(host.console.substr(0, expected.size()), expected);
  EXPECT_TRUE(host.console.substr(expected.size()).starts_with("Runtime error 002 at "));
}

}  // namespace
