/*
 * Writes a session as lines of text and reads such text back. SessionHeaderText gives the opening
 * lines and SessionEventLine one line per event; put together in that order, with the End event
 * last, they make what ParseSession accepts. ParseSession takes the text line by line through a
 * fixed series of states, splitting each line into words and leaving stamps and events to helpers.
 * Writer and reader share the format without a common table, so a change to a line on one side
 * needs the same change on the other. Nothing is kept between calls.
 */
#include "platform/host/session.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <set>

namespace host {
namespace {

constexpr const char* kMagic = "trompelino-session";
// Lower case only, to match HexDigit, which refuses capitals.
constexpr char kHex[] = "0123456789abcdef";

// Two digits a byte, the high half first: 31 becomes `1f`.
std::string Hex(const uint8_t* bytes, size_t n) {
  std::string out;
  out.reserve(2 * n);
  for (size_t i = 0; i < n; ++i) {
    out += kHex[bytes[i] >> 4];
    out += kHex[bytes[i] & 15];
  }
  return out;
}

// Changes ASCII letters only, whatever the locale; other bytes stay as they are.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Gives -1 for anything that is not a digit, capitals A to F included.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The reverse of Hex: `1f` gives 1 << 4 | 15, which is 31. An odd number of digits is refused,
// while an empty text succeeds with no bytes, so callers must check for emptiness or length
// themselves. After a failure bytes may hold the part already read.
bool FromHex(std::string_view text, std::vector<uint8_t>& bytes) {
  if (text.size() % 2 != 0) return false;
  bytes.clear();
  for (size_t i = 0; i < text.size(); i += 2) {
    const int high = HexDigit(text[i]), low = HexDigit(text[i + 1]);
    if (high < 0 || low < 0) return false;
    bytes.push_back(static_cast<uint8_t>(high << 4 | low));
  }
  return true;
}

// Used both to write the end line and to recognise it, so the two spellings cannot drift apart.
const char* ReasonName(EndReason reason) {
  switch (reason) {
    case EndReason::Exit:
      return "exit";
    case EndReason::Closed:
      return "closed";
    case EndReason::Fault:
      return "fault";
  }
  return "";
}

// A line split into its words, separated by single blanks: the writer never writes two.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t start = 0;
  while (true) {
    const size_t blank = line.find(' ', start);
    // At the last word blank is npos and the count is huge; substr cuts it at the end of the line.
    // An empty line gives one empty word, so the result always has a first element, and two blanks
    // in a row give an empty word that the checks of the callers refuse.
    words.push_back(line.substr(start, blank - start));
    if (blank == std::string_view::npos) break;
    start = blank + 1;
  }
  return words;
}

// A decimal number without sign, leading zeros or anything around it.
template <typename T>
bool Number(std::string_view word, T& value, T highest) {
  // Refusing leading zeros leaves one spelling for a number: `7` but not `07`, while `0` itself is
  // fine.
  if (word.empty() || (word.size() > 1 && word[0] == '0')) return false;
  // from_chars reports a value too large for T by itself, as 300 for a uint8_t; highest is for
  // limits below that of the type.
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  return ec == std::errc{} && end == word.data() + word.size() && value <= highest;
}

// Reads `1500` as time 1500 with ordinal 0, and `1500+2` as ordinal 2. `1500+0` is refused,
// because the writer leaves out an ordinal of 0.
bool ParseStamp(std::string_view word, Stamp& stamp) {
  const size_t plus = word.find('+');
  if (!Number(word.substr(0, plus), stamp.us, UINT64_MAX)) return false;
  stamp.ordinal = 0;
  return plus == std::string_view::npos ||
         (Number(word.substr(plus + 1), stamp.ordinal, UINT32_MAX) && stamp.ordinal > 0);
}

// The event of a line after its stamp; the reason for refusing it otherwise.
std::optional<std::string> ParseEvent(const std::vector<std::string_view>& w, SessionEvent& e) {
  const std::string_view kind = w.size() > 1 ? w[1] : "";
  // For a line with a stamp alone this wraps round to a huge number, but kind is then empty and no
  // branch below matches it.
  const size_t args = w.size() - 2;
  if (kind == "key" && args == 2) {
    e.kind = EventKind::Key;
    if (Number(w[2], e.character, uint8_t{255}) && Number(w[3], e.scan, uint8_t{255})) return {};
    return "a key is a character and a scan code, 0 to 255";
  }
  if (kind == "move" && args == 2) {
    e.kind = EventKind::Move;
    if (Number(w[2], e.x, int16_t{INT16_MAX}) && Number(w[3], e.y, int16_t{INT16_MAX})) return {};
    return "a move is a raw position, 0 to 32767";
  }
  if (kind == "buttons" && args == 1) {
    e.kind = EventKind::Buttons;
    // The highest value, 3, is both button bits set.
    if (Number(w[2], e.buttons, uint16_t{3})) return {};
    return "the buttons are 0 to 3";
  }
  if (kind == "mouse-driver" && args == 1 && (w[2] == "plugged" || w[2] == "unplugged")) {
    e.kind = EventKind::Driver;
    e.plugged = w[2] == "plugged";
    return {};
  }
  if (kind == "end" && args >= 1) {
    e.kind = EventKind::End;
    if (w[2] == "exit" && args == 2 && Number(w[3], e.exitCode, 255)) {
      e.reason = EndReason::Exit;
      return {};
    }
    // These two reasons take no further word, unlike `exit`, which needs its code.
    for (const EndReason r : {EndReason::Closed, EndReason::Fault}) {
      if (w[2] == ReasonName(r) && args == 1) {
        e.reason = r;
        return {};
      }
    }
    return "the end is `exit N`, `closed` or `fault`";
  }
  return "not an event";
}

}  // namespace

// The order of the lines is the order of the states in ParseSession. The files are written as they
// stand, so they must already be sorted by name, and neither a name nor the program's version may
// hold a blank, which would split it into two words.
std::string SessionHeaderText(const SessionHeader& h) {
  std::string out = std::string(kMagic) + ' ' + std::to_string(kSessionVersion) + '\n';
  out += "program " + h.program + '\n';
  out += "heap " + std::to_string(h.heapLimit) + '\n';
  out += std::string("mouse-driver ") + (h.mouseDriver ? "plugged" : "unplugged") + '\n';
  for (const FileDigest& f : h.files) {
    out += "file " + f.name + ' ' + Hex(f.sha256.data(), f.sha256.size()) + '\n';
  }
  out += h.hasRecords ? "records " + Hex(h.records.data(), h.records.size()) + '\n'
                      : std::string("records none\n");
  return out;
}

// A key with character 97 and scan code 30 at time 1500, ordinal 2, gives `1500+2 key 97 30`.
// to_string writes the byte-sized fields as numbers, not as characters.
std::string SessionEventLine(const SessionEvent& e) {
  std::string out = std::to_string(e.at.us);
  if (e.at.ordinal > 0) out += '+' + std::to_string(e.at.ordinal);
  switch (e.kind) {
    case EventKind::Key:
      out += " key " + std::to_string(e.character) + ' ' + std::to_string(e.scan);
      break;
    case EventKind::Move:
      out += " move " + std::to_string(e.x) + ' ' + std::to_string(e.y);
      break;
    case EventKind::Buttons:
      out += " buttons " + std::to_string(e.buttons);
      break;
    case EventKind::Driver:
      out += e.plugged ? " mouse-driver plugged" : " mouse-driver unplugged";
      break;
    case EventKind::End:
      out += std::string(" end ") + ReasonName(e.reason);
      if (e.reason == EndReason::Exit) out += ' ' + std::to_string(e.exitCode);
      break;
  }
  return out + '\n';
}

// The session is filled as the lines are read, but every refusal goes through fail, which empties
// it again, so the caller never gets part of one.
bool ParseSession(std::string_view bytes, Session& session, SessionError& error) {
  session = Session{};
  int number = 0;
  auto fail = [&](std::string message) {
    error = {number, std::move(message)};
    session = Session{};
    return false;
  };
  // Header lines come in this order; `file` lines may repeat.
  enum Expect { Version, Program, Heap, Driver, Files, Events, Ended } expect = Version;
  SessionHeader& h = session.header;
  std::set<std::string> spellings;
  size_t start = 0;
  while (start < bytes.size()) {
    ++number;
    const size_t end = bytes.find('\n', start);
    // A file cut off in the middle of a line is refused here, even if the part that is left would
    // read as a valid line.
    if (end == std::string_view::npos) return fail("the last line has no line feed");
    const std::string_view line = bytes.substr(start, end - start);
    start = end + 1;
    const std::vector<std::string_view> w = Words(line);
    const std::string_view key = w[0];
    switch (expect) {
      case Version: {
        int version = 0;
        if (w.size() != 2 || key != kMagic || !Number(w[1], version, INT32_MAX)) {
          return fail("not a session file");
        }
        // Compared before any other line is looked at, so a file of another version is reported as
        // such and not as a badly formed line.
        if (version != kSessionVersion) {
          return fail("a session of version " + std::string(w[1]) + ", this program reads " +
                      std::to_string(kSessionVersion));
        }
        expect = Program;
        continue;
      }
      case Program:
        if (key != "program" || w.size() != 2 || w[1].empty()) {
          return fail("expected `program VERSION`");
        }
        h.program = w[1];
        expect = Heap;
        continue;
      case Heap:
        if (key != "heap" || w.size() != 2 || !Number(w[1], h.heapLimit, UINT32_MAX)) {
          return fail("expected `heap BYTES`");
        }
        expect = Driver;
        continue;
      case Driver:
        if (key != "mouse-driver" || w.size() != 2 || (w[1] != "plugged" && w[1] != "unplugged")) {
          return fail("expected `mouse-driver plugged` or `mouse-driver unplugged`");
        }
        h.mouseDriver = w[1] == "plugged";
        expect = Files;
        continue;
      case Files:
        if (key == "file") {
          std::vector<uint8_t> digest;
          if (w.size() != 3 || w[1].empty() || !FromHex(w[2], digest) || digest.size() != 32) {
            return fail("expected `file NAME SHA256`");
          }
          // Names must strictly rise in byte order, capitals before small letters; the same name
          // twice in a row fails here too.
          if (!h.files.empty() && h.files.back().name >= w[1]) {
            return fail("the files are not in name order");
          }
          // A name the program could open in its folder, and one file under one spelling: the
          // lookup ignores case, so a second spelling would be the same file again.
          if (w[1] == "." || w[1] == ".." || w[1].find('/') != std::string_view::npos ||
              w[1].find('\\') != std::string_view::npos) {
            return fail("a file's name is a plain name, not a path");
          }
          // The order check alone would let `DATA.BIN` and `data.bin` through, as they differ in
          // bytes; in lower case the second is already in the set.
          if (!spellings.insert(Lower(w[1])).second) {
            return fail("the file " + std::string(w[1]) + " is named twice, in other letter cases");
          }
          FileDigest& f = h.files.emplace_back();
          f.name = w[1];
          std::copy(digest.begin(), digest.end(), f.sha256.begin());
          continue;
        }
        if (key != "records" || w.size() != 2) return fail("expected `file` or `records`");
        // `none` cannot be mistaken for contents, as n is not a hexadecimal digit.
        h.hasRecords = w[1] != "none";
        if (h.hasRecords && (w[1].empty() || !FromHex(w[1], h.records))) {
          return fail("expected `records none` or the bytes in hexadecimal");
        }
        expect = Events;
        continue;
      case Events: {
        SessionEvent e;
        if (!ParseStamp(key, e.at)) return fail("expected an event's machine time");
        if (const auto why = ParseEvent(w, e)) return fail(*why);
        if (!session.events.empty()) {
          const Stamp& last = session.events.back().at;
          // Two tests for two messages: the first looks at the time alone, the second also at the
          // ordinal. After `1500+2`, `1400` goes back in time and `1500+1` is out of order. An
          // equal stamp is accepted, since one idle point may deliver several events.
          if (e.at.us < last.us) return fail("the time goes back");
          if (e.at < last) return fail("the event is out of order");
        }
        session.events.push_back(e);
        // From here any further line is an error, an empty one included.
        if (e.kind == EventKind::End) expect = Ended;
        continue;
      }
      case Ended:
        return fail("a line after the end of the session");
    }
  }
  ++number;
  if (expect != Ended) return fail("the session has no end");
  return true;
}

}  // namespace host
