#include <gtest/gtest.h>

#include "host/shared/cp437.h"

namespace {

TEST(Cp437, NoticeCharactersRoundTrip) {
  struct Case {
    const char* utf8;
    const char* cp437;
  };
  const Case cases[] = {
      {"Versión", "Versi\xA2n"},
      {"está", "est\xA0"},
      {"mínimo", "m\xA1nimo"},
      {"───", "\xC4\xC4\xC4"},
      {"ratón instalado", "rat\xA2n instalado"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host::Utf8ToCp437(c.utf8), c.cp437) << c.utf8;
    EXPECT_EQ(host::Cp437ToUtf8(c.cp437), c.utf8) << c.utf8;
  }
}

TEST(Cp437, CharacterWithoutCp437FormBecomesQuestionMark) {
  EXPECT_EQ(host::Utf8ToCp437("a€b"), "a?b");
}

// What every host prints of the console: the line ends of DOS become those of the host.
TEST(Cp437, ConsoleTextIsUtf8LinesEndedByLineFeeds) {
  EXPECT_EQ(host::ConsoleText("Versi\xA2n 1.0\r\n\r\nPulsa\r"), "Versión 1.0\n\nPulsa");
}

}  // namespace
