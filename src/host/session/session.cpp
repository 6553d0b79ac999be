/*
 * Writes and reads a session as text: header lines, the run's events, its end and its outcome.
 * SessionWriter packs events into bytes, each stamped and placed relative to the one before, and
 * emits them as base64 lines; EventReader undoes this and must keep the same running state, so a
 * change to one side needs its match in the other. A writer serves one session: Header's text
 * comes first, then Add in order of stamps, then End. ParseSession reads versions 1 and 2 line by
 * line through a row of expected states and leaves session empty on failure. SessionText rebuilds
 * the text from a parsed session.
 */
#include "host/session/session.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <set>

namespace host {
namespace {

constexpr const char* kMagic = "trompelino-session";
constexpr char kHex[] = "0123456789abcdef";
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// A line of events is ended once it holds this many bytes: about 4 000 characters.
constexpr size_t kLineBytes = 3000;

// Version 2 packs the events into bytes, one head byte each: its kind in bits 0 to 2, how its
// stamp follows from the one before in bits 3 and 4, a small value in bits 5 to 7.
enum PackedKind : uint8_t {
  // These values stand in the files, so they cannot be renumbered without a new version. Buttons 1
  // at the same idle point is 2 | 0 << 3 | 1 << 5 = 34; read back, 34 & 7 is 2, 34 >> 3 & 3 is 0
  // and 34 >> 5 is 1.
  kMove = 0,   // x and y steps from the last move
  kMoveX = 1,  // an x step, y as it was
  kButtons = 2,
  kKey = 3,
  kDriver = 4,
  kRecords = 5,
};
enum StampForm : uint8_t {
  kSameIdlePoint = 0,  // the stamp of the event before
  kLaterOrdinal = 1,   // the same time, a later idle point: the ordinals' step follows
  kSameStep = 2,       // as much later, and at the same idle point, as the last new time
  kNewStep = 3,        // the step of time follows, then the ordinal
};

std::string Hex(const uint8_t* bytes, size_t n) {
  std::string out;
  out.reserve(2 * n);
  for (size_t i = 0; i < n; ++i) {
    out += kHex[bytes[i] >> 4];
    out += kHex[bytes[i] & 15];
  }
  return out;
}

// Folds ASCII letters only, so the result does not depend on the locale.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Capitals are refused: Hex writes small letters, and a digest has just that one spelling.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Empty text is valid and gives no bytes. On failure bytes may hold the part already read.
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

// Needs exactly 64 digits; digest is left as it was otherwise.
bool Digest(std::string_view text, std::array<uint8_t, 32>& digest) {
  std::vector<uint8_t> bytes;
  if (!FromHex(text, bytes) || bytes.size() != digest.size()) return false;
  std::copy(bytes.begin(), bytes.end(), digest.begin());
  return true;
}

// Appends to out. The casts through uint8_t matter where char is signed: a byte of 0x80 or more
// would otherwise spill ones over its neighbours.
void Base64(std::string_view bytes, std::string& out) {
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t v = uint32_t{static_cast<uint8_t>(bytes[i])} << 16 |
                       uint32_t{static_cast<uint8_t>(bytes[i + 1])} << 8 |
                       uint32_t{static_cast<uint8_t>(bytes[i + 2])};
    for (int shift = 18; shift >= 0; shift -= 6) out += kBase64[v >> shift & 63];
  }
  const size_t rest = bytes.size() - i;
  if (rest == 0) return;
  // One byte left gives two digits and "==", two bytes give three digits and "=". The single byte
  // 0xFF becomes v = 0xFF0000, digits 63 and 48, "/w==".
  uint32_t v = uint32_t{static_cast<uint8_t>(bytes[i])} << 16;
  if (rest == 2) v |= uint32_t{static_cast<uint8_t>(bytes[i + 1])} << 8;
  out += kBase64[v >> 18 & 63];
  out += kBase64[v >> 12 & 63];
  out += rest == 2 ? kBase64[v >> 6 & 63] : '=';
  out += '=';
}

int Base64Digit(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

bool FromBase64(std::string_view text, std::vector<uint8_t>& bytes) {
  bytes.clear();
  // Empty text is refused because Flush writes no line when there are no events.
  if (text.empty() || text.size() % 4 != 0) return false;
  for (size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    // Padding is recognised only in the last group; an "=" anywhere else reaches Base64Digit and
    // fails there.
    const int pad = last ? (text[i + 3] == '=') + (text[i + 2] == '=' && text[i + 3] == '=') : 0;
    uint32_t v = 0;
    for (size_t k = 0; k < static_cast<size_t>(4 - pad); ++k) {
      const int d = Base64Digit(text[i + k]);
      if (d < 0) return false;
      v |= static_cast<uint32_t>(d) << (18 - 6 * k);
    }
    bytes.push_back(static_cast<uint8_t>(v >> 16));
    if (pad < 2) bytes.push_back(static_cast<uint8_t>(v >> 8));
    if (pad < 1) bytes.push_back(static_cast<uint8_t>(v));
    // The bits a short group leaves over are zero, so that one text stands for one run of bytes.
    if ((pad == 1 && (v & 0xFF) != 0) || (pad == 2 && (v & 0xFFFF) != 0)) return false;
  }
  return true;
}

// Seven bits to a byte, lowest first, the top bit set on all but the last. 300 becomes AC 02.
void Varint(uint64_t v, std::string& out) {
  while (v >= 0x80) {
    out += static_cast<char>((v & 0x7F) | 0x80);
    v >>= 7;
  }
  out += static_cast<char>(v);
}

// Folds the sign into the lowest bit so that small steps either way stay short as a Varint: 0, -1,
// 1, -2 become 0, 1, 2, 3. For a negative v, v >> 63 is all ones and flips every bit.
uint64_t Zigzag(int64_t v) {
  return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63);
}

// Names and paths as one word: the bytes that would end or split it, and those outside ASCII,
// as %XX.
std::string Word(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    // "%" is escaped as well, or a name that already contains "%20" would come back with a blank
    // in it.
    if (b <= ' ' || b >= 0x7F || c == '%') {
      out += '%';
      out += static_cast<char>(std::toupper(kHex[b >> 4]));
      out += static_cast<char>(std::toupper(kHex[b & 15]));
    } else {
      out += c;
    }
  }
  return out;
}

bool FromWord(std::string_view word, std::string& text) {
  text.clear();
  for (size_t i = 0; i < word.size(); ++i) {
    if (word[i] != '%') {
      text += word[i];
      continue;
    }
    // Both digits must be there: "%2" is refused.
    if (i + 2 >= word.size()) return false;
    const auto digit = [](char c) { return c >= 'A' && c <= 'F' ? c - 'A' + 10 : HexDigit(c); };
    const int high = digit(word[i + 1]), low = digit(word[i + 2]);
    // HexDigit takes small letters, while Word writes capitals, so small ones are turned away
    // here.
    if (high < 0 || low < 0 || (word[i + 1] >= 'a') || (word[i + 2] >= 'a')) return false;
    text += static_cast<char>(high << 4 | low);
    i += 2;
  }
  // An empty name is refused, even though nothing in it was malformed.
  return !text.empty();
}

// "exit", "closed" and "fault" are also the words ParseEnd expects in the file, so changing one
// changes the format. "cut short" is for display: such a session has no end line.
const char* ReasonName(EndReason reason) {
  switch (reason) {
    case EndReason::Exit:
      return "exit";
    case EndReason::Closed:
      return "closed";
    case EndReason::Fault:
      return "fault";
    case EndReason::CutShort:
      return "cut short";
  }
  return "";
}

// A stamp some run of the program can reach; why not otherwise.
std::optional<std::string> Reachable(Stamp at) {
  if (at.ordinal <= kMostIdlePointsAtOneTime) return {};
  return "idle point " + std::to_string(at.ordinal) +
         " at one machine time: no run passes more than " +
         std::to_string(kMostIdlePointsAtOneTime);
}

// The ordinal appears only when it is not 0: time 1500 at ordinal 2 is "1500+2", at ordinal 0 just
// "1500". ParseStamp refuses "+0" to match.
std::string StampText(Stamp at) {
  std::string out = std::to_string(at.us);
  if (at.ordinal > 0) out += '+' + std::to_string(at.ordinal);
  return out;
}

// A line split into its words, separated by single blanks: the writer never writes two.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t start = 0;
  while (true) {
    const size_t blank = line.find(' ', start);
    // For the last word blank is npos and the length is huge; substr cuts it at the end of the
    // line. An empty line gives one empty word, so callers can read the first word unasked, and a
    // doubled blank gives an empty word that the checks then refuse.
    words.push_back(line.substr(start, blank - start));
    if (blank == std::string_view::npos) break;
    start = blank + 1;
  }
  return words;
}

// A decimal number without sign, leading zeros or anything around it.
template <typename T>
bool Number(std::string_view word, T& value, T highest) {
  // from_chars would take a minus sign for signed types and leading zeros for any. "0" passes,
  // "00" and "-1" do not.
  if (word.empty() || word[0] == '-' || (word.size() > 1 && word[0] == '0')) return false;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  // A number too large for T fails through ec, and stopping before the end of the word fails the
  // second test. value may have been written even when the result is false.
  return ec == std::errc{} && end == word.data() + word.size() && value <= highest;
}

bool ParseStamp(std::string_view word, Stamp& stamp) {
  const size_t plus = word.find('+');
  if (!Number(word.substr(0, plus), stamp.us, UINT64_MAX)) return false;
  stamp.ordinal = 0;
  return plus == std::string_view::npos ||
         (Number(word.substr(plus + 1), stamp.ordinal, UINT32_MAX) && stamp.ordinal > 0);
}

std::optional<std::string> ParseEnd(const std::vector<std::string_view>& w, SessionEvent& e) {
  // Callers make sure of at least three words, so this cannot wrap and w[2] exists.
  const size_t args = w.size() - 2;
  e.kind = EventKind::End;
  if (w[2] == "exit" && args == 2 && Number(w[3], e.exitCode, 255)) {
    e.reason = EndReason::Exit;
    return {};
  }
  for (const EndReason r : {EndReason::Closed, EndReason::Fault}) {
    if (w[2] == ReasonName(r) && args == 1) {
      e.reason = r;
      return {};
    }
  }
  return "the end is `exit N`, `closed` or `fault`";
}

// A version 1 event line after its stamp; the reason for refusing it otherwise.
std::optional<std::string> ParseEvent(const std::vector<std::string_view>& w, SessionEvent& e) {
  const std::string_view kind = w.size() > 1 ? w[1] : "";
  // With a lone stamp this wraps to a huge number, but kind is then empty and no branch below is
  // taken.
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
    if (Number(w[2], e.buttons, uint16_t{3})) return {};
    return "the buttons are 0 to 3";
  }
  if (kind == "mouse-driver" && args == 1 && (w[2] == "plugged" || w[2] == "unplugged")) {
    e.kind = EventKind::Driver;
    e.plugged = w[2] == "plugged";
    return {};
  }
  if (kind == "end" && args >= 1) return ParseEnd(w, e);
  return "not an event";
}

// The packed events of one line, read on from where the line before left off.
class EventReader {
 public:
  EventReader(Session& session) : session_(session) {}

  // Only the position restarts with a line; stamps, the step of time and the mouse position carry
  // on from the line before. Items never span two lines, so running out of bytes inside one is an
  // error. Events taken before an error stay in the session until ParseSession clears it.
  std::optional<std::string> Line(const std::vector<uint8_t>& bytes) {
    bytes_ = &bytes;
    at_ = 0;
    while (at_ < bytes.size()) {
      if (auto why = Item()) return why;
    }
    return {};
  }

 private:
  bool Take(uint64_t& v) {
    v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      if (at_ >= bytes_->size()) return false;
      const uint8_t b = (*bytes_)[at_++];
      v |= uint64_t{b & 0x7Fu} << shift;
      // The tenth byte, at shift 63, has room for one bit, so anything above 1 there would
      // overflow 64 bits. A tenth byte that asks for another ends the loop as a failure.
      if ((b & 0x80) == 0) return shift < 63 || b <= 1;
    }
    return false;
  }
  bool Step(int16_t& coordinate) {
    uint64_t z = 0;
    if (!Take(z)) return false;
    // Undoes Zigzag: z = 3 gives 1 ^ -1 = -2, z = 4 gives 2 ^ 0 = 2. The coordinate is changed
    // only when the result is a valid position.
    const int64_t step = static_cast<int64_t>(z >> 1) ^ -static_cast<int64_t>(z & 1);
    const int64_t to = coordinate + step;
    if (to < 0 || to > INT16_MAX) return false;
    coordinate = static_cast<int16_t>(to);
    return true;
  }

  std::optional<std::string> Item() {
    const uint8_t head = (*bytes_)[at_++];
    const uint8_t kind = head & 7, form = head >> 3 & 3, small = head >> 5;
    Stamp at = last_;
    uint64_t v = 0, ordinal = 0;
    switch (form) {
      case kSameIdlePoint:
        break;
      case kLaterOrdinal:
        // A zero step is refused because kSameIdlePoint already says it, and the bound keeps the
        // ordinal from wrapping.
        if (!Take(v) || v == 0 || v > UINT32_MAX - at.ordinal) return "a bad step of idle points";
        at.ordinal += static_cast<uint32_t>(v);
        break;
      case kSameStep:
        // step_ is 0 only until the first kNewStep, since that form refuses a zero step. After a
        // new step of 50 with ordinal 2 from time 100, the stamp is 150+2, and kSameStep then
        // gives 200+2.
        if (step_ == 0 || at.us > UINT64_MAX - step_) return "a step of time before any";
        at = {at.us + step_, stepOrdinal_};
        break;
      default:
        if (!Take(v) || v == 0 || at.us > UINT64_MAX - v || !Take(ordinal) ||
            ordinal > UINT32_MAX) {
          return "a bad step of time";
        }
        step_ = v;
        stepOrdinal_ = static_cast<uint32_t>(ordinal);
        at = {at.us + v, stepOrdinal_};
        break;
    }
    if (auto why = Reachable(at)) return why;
    last_ = at;
    SessionEvent e;
    e.at = at;
    switch (kind) {
      case kMove:
      case kMoveX:
        e.kind = EventKind::Move;
        // x is always stepped first, as the writer puts it; kMoveX leaves y_ alone. The small
        // value has no use here and must be 0.
        if (small != 0 || !Step(x_) || (kind == kMove && !Step(y_))) {
          return "a move is a raw position, 0 to 32767";
        }
        e.x = x_;
        e.y = y_;
        break;
      case kButtons:
        e.kind = EventKind::Buttons;
        if (small > 3) return "the buttons are 0 to 3";
        e.buttons = small;
        break;
      case kKey:
        e.kind = EventKind::Key;
        if (small != 0 || at_ + 2 > bytes_->size()) return "a key is a character and a scan code";
        e.character = (*bytes_)[at_++];
        e.scan = (*bytes_)[at_++];
        break;
      case kDriver:
        e.kind = EventKind::Driver;
        if (small > 1) return "the mouse driver is plugged or not";
        e.plugged = small == 1;
        break;
      // The opening of records.dat shares the stamps with the events but is no event: it fills
      // session_.records and returns before the push below.
      case kRecords: {
        RecordsStart& r = session_.records;
        if (r.opened) return "records.dat is opened for the first time twice";
        r.opened = true;
        r.at = at;
        uint64_t n = 0;
        if (small > 1 || !Take(v) || v > UINT16_MAX) return "a bad open of records.dat";
        r.error = static_cast<uint16_t>(v);
        r.readable = small == 1;
        if (r.readable) {
          // n is held against the bytes that remain before it is added to at_, so a huge length
          // cannot wrap past the check.
          if (!Take(n) || n > bytes_->size() - at_) return "the bytes of records.dat are cut short";
          r.bytes.assign(bytes_->begin() + static_cast<ptrdiff_t>(at_),
                         bytes_->begin() + static_cast<ptrdiff_t>(at_ + n));
          at_ += static_cast<size_t>(n);
        }
        return {};
      }
      // Kinds 6 and 7 are not assigned.
      default:
        return "not an event";
    }
    session_.events.push_back(e);
    return {};
  }

  Session& session_;
  const std::vector<uint8_t>* bytes_ = nullptr;
  size_t at_ = 0;
  Stamp last_;
  uint64_t step_ = 0;
  uint32_t stepOrdinal_ = 0;
  int16_t x_ = 0, y_ = 0;
};

}  // namespace

std::string DigestText(const std::array<uint8_t, 32>& digest) {
  return Hex(digest.data(), digest.size());
}

// The order of lines is the one ParseSession expects: folders before the mod, then files, which it
// also wants in ascending order of name.
std::string SessionWriter::Header(const SessionHeader& h) {
  std::string out = std::string(kMagic) + ' ' + std::to_string(kSessionVersion) + '\n';
  out += "program " + h.program + '\n';
  out += "heap " + std::to_string(h.heapLimit) + '\n';
  out += std::string("mouse-driver ") + (h.mouseDriver ? "plugged" : "unplugged") + '\n';
  for (const std::string& folder : h.folders) out += "folder " + Word(folder) + '\n';
  if (!h.mod.empty()) out += "mod " + Word(h.mod) + '\n';
  for (const FileDigest& f : h.files) out += "file " + f.name + ' ' + DigestText(f.sha256) + '\n';
  for (const std::string& name : h.unrecorded) out += "unrecorded " + name + '\n';
  return out;
}

// Puts a head byte into line_ with the stamp's bytes behind it; the form is known only afterwards,
// so the head is filled in last, and callers may then set its small value. at must not lie before
// the previous stamp, as no form expresses a step back.
void SessionWriter::Stamped(uint8_t kind, Stamp at) {
  const size_t head = line_.size();
  line_ += '\0';
  uint8_t form = kSameIdlePoint;
  if (at.us == last_.us && at.ordinal > last_.ordinal) {
    form = kLaterOrdinal;
    Varint(at.ordinal - last_.ordinal, line_);
  } else if (at.us > last_.us && at.us - last_.us == lastStep_ && at.ordinal == lastOrdinal_) {
    form = kSameStep;
  } else if (at.us > last_.us) {
    form = kNewStep;
    lastStep_ = at.us - last_.us;
    lastOrdinal_ = at.ordinal;
    Varint(lastStep_, line_);
    Varint(at.ordinal, line_);
  }
  line_[head] = static_cast<char>(kind | form << 3);
  last_ = at;
}

void SessionWriter::Add(const SessionEvent& e, std::string& out) {
  // The place of the head is kept as an index because line_ may move in memory as it grows.
  const size_t head = line_.size();
  switch (e.kind) {
    case EventKind::Move:
      // y_ must still hold the old position here and in the test below. A move from 100,50 to
      // 97,50 is a kMoveX with the single step byte 5, the zigzag of -3.
      Stamped(e.y == y_ ? kMoveX : kMove, e.at);
      Varint(Zigzag(e.x - x_), line_);
      if (e.y != y_) Varint(Zigzag(e.y - y_), line_);
      x_ = e.x;
      y_ = e.y;
      break;
    case EventKind::Buttons:
      Stamped(kButtons, e.at);
      line_[head] = static_cast<char>(line_[head] | (e.buttons & 3) << 5);
      break;
    case EventKind::Key:
      Stamped(kKey, e.at);
      line_ += static_cast<char>(e.character);
      line_ += static_cast<char>(e.scan);
      break;
    case EventKind::Driver:
      Stamped(kDriver, e.at);
      line_[head] = static_cast<char>(line_[head] | (e.plugged ? 1 : 0) << 5);
      break;
    case EventKind::End:
      // The end is not packed; End writes it as a line of its own.
      return;
  }
  // Checked only after a whole event, so none is split between lines, and a line may run somewhat
  // past the limit.
  if (line_.size() >= kLineBytes) Flush(out);
}

// The table goes into one line whatever its size, since EventReader needs all its bytes together.
void SessionWriter::Add(const RecordsStart& r, std::string& out) {
  const size_t head = line_.size();
  Stamped(kRecords, r.at);
  line_[head] = static_cast<char>(line_[head] | (r.readable ? 1 : 0) << 5);
  Varint(r.error, line_);
  if (r.readable) {
    Varint(r.bytes.size(), line_);
    line_.append(r.bytes.begin(), r.bytes.end());
  }
  if (line_.size() >= kLineBytes) Flush(out);
}

void SessionWriter::Flush(std::string& out) {
  if (line_.empty()) return;
  out += "e ";
  Base64(line_, out);
  out += '\n';
  // Only the bytes are dropped: the last stamp, step and position stay, because the reader carries
  // them over too.
  line_.clear();
}

std::string EndText(const SessionEvent& end) {
  std::string text = ReasonName(end.reason);
  if (end.reason == EndReason::Exit) text += ' ' + std::to_string(end.exitCode);
  return text;
}

void SessionWriter::End(const SessionEvent& end, const SessionOutcome& outcome, std::string& out) {
  // Packed events still waiting must come out before the end line, or the reader would meet them
  // after it.
  Flush(out);
  out += StampText(end.at) + " end " + EndText(end);
  out += "\noutcome " + std::to_string(outcome.frames) + ' ';
  // The "-" keeps the line at four words when no game was scored. Scores 120 and 80 after 900
  // frames begin the line with "outcome 900 120,80".
  if (outcome.scores.empty()) out += '-';
  for (size_t i = 0; i < outcome.scores.size(); ++i) {
    if (i > 0) out += ',';
    out += std::to_string(outcome.scores[i]);
  }
  out += ' ' + DigestText(outcome.digest) + '\n';
}

std::string SessionText(const Session& session) {
  SessionWriter writer;
  std::string out = SessionWriter::Header(session.header);
  bool recordsDue = session.records.opened;
  for (const SessionEvent& e : session.events) {
    // The opening goes in before the first event with a later stamp; events with an equal stamp
    // come before it.
    if (recordsDue && session.records.at < e.at) {
      writer.Add(session.records, out);
      recordsDue = false;
    }
    if (e.kind == EventKind::End) {
      // An opening later than all the other events still has to be written before the end.
      if (recordsDue) writer.Add(session.records, out);
      // A session cut short is written as it was read: without an end.
      if (session.cutShort) {
        writer.Flush(out);
      } else {
        writer.End(e, session.outcome, out);
      }
    } else {
      writer.Add(e, out);
    }
  }
  return out;
}

bool ParseSession(std::string_view bytes, Session& session, SessionError& error) {
  session = Session{};
  // Counts lines from 1 for the error message.
  int number = 0;
  auto fail = [&](std::string message) {
    error = {number, std::move(message)};
    session = Session{};
    return false;
  };
  // Header lines come in this order; `folder` and `file` lines may repeat.
  enum Expect { Version, Program, Heap, Driver, Folders, Files, Events, Outcome, Ended };
  Expect expect = Version;
  SessionHeader& h = session.header;
  std::set<std::string> spellings;
  // Holds a reference to session, which fail clears by assignment, so the reference stays good.
  EventReader packed(session);
  std::vector<uint8_t> line_bytes;
  // Equal stamps are allowed: several events can fall on one idle point.
  const auto inOrder = [&](Stamp at) -> std::optional<std::string> {
    if (session.events.empty()) return {};
    const Stamp& last = session.events.back().at;
    if (at.us < last.us) return "the time goes back";
    if (at < last) return "the event is out of order";
    return {};
  };
  size_t start = 0;
  while (start < bytes.size()) {
    ++number;
    const size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) {
      // A program killed while it wrote a line of events: what came before it is the session.
      const std::string_view rest = bytes.substr(start);
      // Once events are expected, an unfinished last line is dropped and the rest is kept. Right
      // after the version 2 header the line must at least start with "e ", so that a header broken
      // off is not taken for a session.
      if (expect == Events || (expect == Files && session.version == 2 && rest.starts_with("e "))) {
        expect = Events;
        break;
      }
      return fail("the last line has no line feed");
    }
    const std::string_view line = bytes.substr(start, end - start);
    start = end + 1;
    const std::vector<std::string_view> w = Words(line);
    const std::string_view key = w[0];
    switch (expect) {
      case Version: {
        if (w.size() != 2 || key != kMagic || !Number(w[1], session.version, INT32_MAX)) {
          return fail("not a session file");
        }
        if (session.version != 1 && session.version != kSessionVersion) {
          return fail("a session of version " + std::string(w[1]) + ", this program reads 1 and " +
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
        // Version 1 has no folder or mod lines.
        expect = session.version == 1 ? Files : Folders;
        continue;
      case Folders:
        if (key == "folder" || key == "mod") {
          std::string text;
          if (w.size() != 2 || !FromWord(w[1], text))
            return fail("expected `" + std::string(key) + " NAME`");
          if (key == "mod") {
            if (!h.mod.empty()) return fail("a second mod");
            h.mod = std::move(text);
          } else {
            if (!h.mod.empty()) return fail("a folder after the mod");
            h.folders.push_back(std::move(text));
          }
          continue;
        }
        // The first line that is neither a folder nor a mod is tried as a file line without being
        // read again; the step from files to events below works the same way.
        expect = Files;
        [[fallthrough]];
      case Files:
        if (key == "file") {
          FileDigest f;
          if (w.size() != 3 || w[1].empty() || !Digest(w[2], f.sha256)) {
            return fail("expected `file NAME SHA256`");
          }
          // Names must rise strictly by their bytes, which also catches the same name twice. Two
          // spellings such as "A.DAT" and "a.dat" pass this test and are caught by spellings.
          if (!h.files.empty() && h.files.back().name >= w[1]) {
            return fail("the files are not in name order");
          }
          // A name the program could open in its folder, and one file under one spelling: the
          // lookup ignores case, so a second spelling would be the same file again.
          if (w[1] == "." || w[1] == ".." || w[1].find('/') != std::string_view::npos ||
              w[1].find('\\') != std::string_view::npos) {
            return fail("a file's name is a plain name, not a path");
          }
          if (!spellings.insert(Lower(w[1])).second) {
            return fail("the file " + std::string(w[1]) + " is named twice, in other letter cases");
          }
          f.name = w[1];
          h.files.push_back(std::move(f));
          continue;
        }
        if (key == "unrecorded" && session.version == 2) {
          if (w.size() != 2 || w[1].empty() || w[1].find('/') != std::string_view::npos) {
            return fail("expected `unrecorded NAME`");
          }
          h.unrecorded.emplace_back(w[1]);
          continue;
        }
        if (session.version == 1) {
          if (key != "records" || w.size() != 2) return fail("expected `file` or `records`");
          // A version 1 file holds the table as it was when the run started, and an empty
          // table as nothing at all.
          RecordsStart& r = session.records;
          // at keeps its default, the start of the run.
          r.opened = true;
          if (w[1] == "none") {
            r.error = 2;
          } else if (!FromHex(w[1], r.bytes)) {
            return fail("expected `records none` or the bytes in hexadecimal");
          } else {
            r.readable = true;
          }
          expect = Events;
          continue;
        }
        expect = Events;
        [[fallthrough]];
      case Events: {
        if (session.version == 2 && key == "e") {
          if (w.size() != 2 || !FromBase64(w[1], line_bytes)) {
            return fail("expected `e` and the events in base64");
          }
          if (auto why = packed.Line(line_bytes)) return fail(*why);
          continue;
        }
        // In version 2 only the end comes this way; in version 1 each event has its own line.
        SessionEvent e;
        if (!ParseStamp(key, e.at)) return fail("expected an event's machine time");
        if (auto why = Reachable(e.at)) return fail(*why);
        if (session.version == 2) {
          if (w.size() < 3 || w[1] != "end") return fail("expected `e` or the end");
          if (const auto why = ParseEnd(w, e)) return fail(*why);
        } else if (const auto why = ParseEvent(w, e)) {
          return fail(*why);
        }
        if (auto why = inOrder(e.at)) return fail(*why);
        // inOrder looks at events alone, so an end earlier than the opening of records.dat needs
        // its own test.
        if (session.records.opened && session.version == 2 && e.at < session.records.at) {
          return fail("the time goes back");
        }
        session.events.push_back(e);
        // Version 1 files stop at the end line and have no outcome, so hasOutcome stays false for
        // them.
        if (e.kind == EventKind::End) expect = session.version == 1 ? Ended : Outcome;
        continue;
      }
      case Outcome: {
        SessionOutcome& o = session.outcome;
        if (key != "outcome" || w.size() != 4 || !Number(w[1], o.frames, UINT64_MAX) ||
            !Digest(w[3], o.digest)) {
          return fail("expected `outcome FRAMES SCORES SHA256`");
        }
        if (w[2] != "-") {
          std::string_view rest = w[2];
          while (true) {
            const size_t comma = rest.find(',');
            const std::string_view word = rest.substr(0, comma);
            int32_t score = 0;
            // Number refuses a sign, so it is taken off first and put back below. "120,-5" gives
            // 120 and -5; "-0" is refused, as 0 has one spelling.
            const bool negative = !word.empty() && word[0] == '-';
            const std::string_view digits = negative ? word.substr(1) : word;
            if (!Number(digits, score, INT32_MAX) || (negative && score == 0)) {
              return fail("expected `outcome FRAMES SCORES SHA256`");
            }
            o.scores.push_back(negative ? -score : score);
            if (comma == std::string_view::npos) break;
            rest = rest.substr(comma + 1);
          }
        }
        session.hasOutcome = true;
        expect = Ended;
        continue;
      }
      case Ended:
        return fail("a line after the end of the session");
    }
  }
  ++number;
  // The end was read, so this is not a session cut short, and it is refused rather than kept
  // without its outcome.
  if (expect == Outcome) return fail("the session has no outcome");
  // Cut short with nothing of the run kept is no session.
  if (expect == Events && (!session.events.empty() || session.records.opened)) {
    // Gives a session cut short a closing event as well, so that callers can rely on events.back()
    // being the end.
    SessionEvent end;
    end.kind = EventKind::End;
    end.reason = EndReason::CutShort;
    if (!session.events.empty()) end.at = session.events.back().at;
    // The opening of records.dat is not among the events and may be the last thing kept, so the
    // later of the two stamps is used.
    if (session.records.opened) end.at = std::max(end.at, session.records.at);
    session.events.push_back(end);
    session.cutShort = true;
    return true;
  }
  // Also reached when the text stops within the header, or when its only line of events was broken
  // off.
  if (expect != Ended) return fail("the session has no end");
  return true;
}

}  // namespace host
