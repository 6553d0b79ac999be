/*
 * Turns the high-score file into editable text and back. RecordsText walks the file in whole
 * entries and prints each score with its name through Quote; RecordsFile reads one record a line
 * with Unquote, which reverses Quote's escapes, and rebuilds the entries in the order of the
 * lines. Bytes stored after a name that are not all blanks travel as a second quoted text, so they
 * survive the round trip.
 */
#include "tool/records_text.h"

#include <charconv>
#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "scores/highscores.h"

namespace tool {
namespace {

constexpr size_t kNameBytes = 6;

std::string Quote(std::string_view bytes) {
  std::string out = "\"";
  for (const char c : bytes) {
    // As unsigned, bytes from 0x80 up compare as 128 to 255 and are escaped; a signed char would
    // make them negative.
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || u >= 0x7F) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", u);
      out += hex;
    } else {
      out += c;
    }
  }
  return out + '"';
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A quoted text at the start of rest, taken off it; false when there is none.
bool Unquote(std::string_view& rest, std::string& bytes) {
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  // On failure rest has lost only its leading blanks, so the caller can still see what stands
  // there.
  if (rest.empty() || rest.front() != '"') return false;
  bytes.clear();
  for (size_t i = 1; i < rest.size(); ++i) {
    const char c = rest[i];
    if (c == '"') {
      rest.remove_prefix(i + 1);
      return true;
    }
    if (c != '\\') {
      bytes += c;
    } else if (i + 1 < rest.size() && (rest[i + 1] == '"' || rest[i + 1] == '\\')) {
      bytes += rest[++i];
    } else if (i + 3 < rest.size() && rest[i + 1] == 'x' && HexDigit(rest[i + 2]) >= 0 &&
               HexDigit(rest[i + 3]) >= 0) {
      // For \x41 this adds 4 * 16 + 1 = 65, the letter A; i moves 3 here and 1 more in the loop,
      // past all four characters.
      bytes += static_cast<char>(HexDigit(rest[i + 2]) * 16 + HexDigit(rest[i + 3]));
      i += 3;
    } else {
      return false;
    }
  }
  return false;
}

}  // namespace

std::string RecordsText(const std::vector<uint8_t>& file) {
  std::string text =
      "# records.dat: the high-score table, best first; the game needs five records.\n"
      "# Each line: the score (-32768 to 32767) and the name in double quotes, at most 6\n"
      "# characters (\\\" \\\\ and \\xHH for other bytes). A second quoted text, when there is "
      "one,\n"
      "# holds the bytes stored after the name; else they are blanks.\n";
  // A tail shorter than a whole entry is left out.
  for (size_t at = 0; at + kHighScoreEntrySize <= file.size(); at += kHighScoreEntrySize) {
    HighScoreEntry entry;
    std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(at), kHighScoreEntrySize, entry.bytes);
    const ShortString<6> name = EntryName(entry);
    // The name follows one length byte, so a name of 4 leaves 2 bytes from offset 5.
    const std::string_view after(reinterpret_cast<const char*>(entry.bytes) + 1 + name.length,
                                 kNameBytes - name.length);
    text += std::to_string(EntryScore(entry)) + ' ' + Quote(name.View());
    if (after.find_first_not_of(' ') != std::string_view::npos) text += ' ' + Quote(after);
    text += '\n';
  }
  return text;
}

std::vector<uint8_t> RecordsFile(const std::string& text, const std::string& name) {
  std::vector<uint8_t> file;
  std::istringstream in(text);
  std::string line;
  // Comments and empty lines count too, so the number in an error is the line's place in the text.
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const auto fail = [&](const std::string& message) {
      throw std::runtime_error(name + ":" + std::to_string(number) + ": " + message);
    };
    std::string_view rest = line;
    int score = 0;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), score);
    if (ec != std::errc{} || score < -32768 || score > 32767) {
      fail("expected a score from -32768 to 32767");
    }
    rest.remove_prefix(static_cast<size_t>(end - rest.data()));
    std::string entryName, after(kNameBytes, ' ');
    if (!Unquote(rest, entryName)) fail("expected the name in double quotes");
    // Must come before the resize below, where a longer name would make the unsigned subtraction
    // wrap.
    if (entryName.size() > kNameBytes) fail("a name has at most 6 characters");
    after.resize(kNameBytes - entryName.size());
    std::string stored;
    // A malformed second text also gives false, but its opening quote stays in rest and the check
    // for unexpected text rejects it.
    if (Unquote(rest, stored)) {
      // Name and stored bytes must fill the 6 together: ANA needs exactly 3.
      if (stored.size() != after.size()) {
        fail("the bytes after the name are " + std::to_string(after.size()) + ", not " +
             std::to_string(stored.size()));
      }
      after = stored;
    }
    if (rest.find_first_not_of(' ') != std::string_view::npos)
      fail("unexpected text after the name");
    HighScoreEntry entry = MakeEntry(ShortString<6>(entryName), static_cast<int16_t>(score));
    std::copy(after.begin(), after.end(), entry.bytes + 1 + entryName.size());
    file.insert(file.end(), entry.bytes, entry.bytes + kHighScoreEntrySize);
  }
  return file;
}

}  // namespace tool
