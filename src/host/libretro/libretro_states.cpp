/*
 * Turns the log of input and the core's carried values into one checksummed block of bytes, and
 * back. InputLog gathers frames into runs; WriteState puts a fixed-size head, the encoded runs and
 * a checksum behind one another, through Writer. ReadState goes the other way through Reader and
 * decodes each run once just to check it, then hands out a StateView that still points into the
 * caller's bytes. ForEachRun decodes those runs again for the replay, so the bytes must outlive
 * the view.
 */
#include "host/libretro/libretro_states.h"

#include <zlib.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "host/shared/digest.h"

namespace host {
namespace {

// The layout, every number little-endian:
//   tag (8) | version u32 | flags u32 | length u64 (of the whole state, checksum included)
//   | data name (32) | records (45) | frames u64 | carry | runs u64 | the runs | CRC-32 u32
// A run: count, then one frame's input: a byte of flags (move, absolute, pressed), x and y
// when it moves, the buttons, the keys' count and each key's character and scan code; counts
// and numbers as variable-length integers (7 bits a byte), x and y zigzag-encoded.
constexpr char kTag[8] = {'T', 'R', 'M', 'P', 'S', 'T', 'A', 'T'};
// These bits are stored in the state, so changing one changes what states already saved mean. A
// program that started and ended is stored as 3.
constexpr uint32_t kStarted = 1, kEnded = 2, kShutdownAsked = 4;
constexpr uint8_t kMove = 1, kAbsolute = 2, kPressed = 4;
// Must match, field by field, what WriteCarry writes: 49 bytes.
constexpr size_t kCarryBytes = 3 * 8 + 1 + 2 * 4 + 2 + 4 + 2 * 4 + 2;
// Everything before the runs, 166 bytes; with the checksum, no state is shorter than 170.
constexpr size_t kHeadBytes = 8 + 4 + 4 + 8 + 32 + kRecordsBytes + 8 + kCarryBytes + 8;
constexpr size_t kCrcBytes = 4;

struct Writer {
  std::vector<uint8_t>& out;
  void Fixed(uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
  }
  // Seven bits a byte, lowest first, the top bit set while more follow: 300 becomes AC 02.
  void Var(uint64_t value) {
    while (value >= 0x80) {
      out.push_back(static_cast<uint8_t>(value | 0x80));
      value >>= 7;
    }
    out.push_back(static_cast<uint8_t>(value));
  }
  // Zigzag keeps small negative numbers short: 0, -1, 1, -2 become 0, 1, 2, 3.
  void Signed(int64_t value) {
    Var((static_cast<uint64_t>(value) << 1) ^ static_cast<uint64_t>(value >> 63));
  }
  void Bytes(const void* bytes, size_t n) {
    const auto* b = static_cast<const uint8_t*>(bytes);
    out.insert(out.end(), b, b + n);
  }
};

// Reads forward and fails for good: after a failure ok stays false and at stands on end, so later
// reads give 0. A caller may thus read several values and test ok once.
struct Reader {
  const uint8_t* at;
  const uint8_t* end;
  bool ok = true;
  uint64_t Fixed(int bytes) {
    if (end - at < bytes) return Fail();
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= uint64_t{at[i]} << (8 * i);
    at += bytes;
    return value;
  }
  uint64_t Var() {
    uint64_t value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      if (at == end) return Fail();
      const uint8_t b = *at++;
      // The tenth byte holds the top bit alone.
      if (shift == 63 && b > 1) return Fail();
      value |= uint64_t{b & 0x7Fu} << shift;
      if ((b & 0x80) == 0) return value;
    }
    return Fail();
  }
  int64_t Signed() {
    const uint64_t v = Var();
    // Undoes the zigzag: 3 is 1 with the low bit set, and 1 ^ -1 is -2.
    return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1);
  }
  uint64_t Fail() {
    ok = false;
    at = end;
    return 0;
  }
};

// ReadRun must take the fields in this same order. x and y are left out when the pointer does not
// move, and read back as 0.
void WriteFrame(Writer& w, const FrameInput& f) {
  w.out.push_back(static_cast<uint8_t>((f.move ? kMove : 0) | (f.absolute ? kAbsolute : 0) |
                                       (f.pressed ? kPressed : 0)));
  if (f.move) {
    w.Signed(f.x);
    w.Signed(f.y);
  }
  w.Var(f.buttons);
  w.Var(f.keys.size());
  for (const pc::Keystroke k : f.keys) {
    w.out.push_back(k.character);
    w.out.push_back(k.scan);
  }
}

void WriteRun(std::vector<uint8_t>& out, const FrameInput& f, uint64_t count) {
  Writer w{out};
  w.Var(count);
  WriteFrame(w, f);
}

// Compares each field that WriteFrame stores; one left out here would let a run swallow frames
// whose input differed.
bool SameInput(const FrameInput& a, const FrameInput& b) {
  return a.keys == b.keys && a.move == b.move && a.absolute == b.absolute && a.x == b.x &&
         a.y == b.y && a.buttons == b.buttons && a.pressed == b.pressed;
}

// One run; false for bytes that cannot be one.
bool ReadRun(Reader& r, FrameInput& f, uint64_t& count) {
  count = r.Var();
  const auto flags = static_cast<uint8_t>(r.Fixed(1));
  // A run of no frames is never written, and an unknown flag means the bytes are not a run.
  if (!r.ok || count == 0 || (flags & ~(kMove | kAbsolute | kPressed)) != 0) return false;
  f.move = (flags & kMove) != 0;
  f.absolute = (flags & kAbsolute) != 0;
  f.pressed = (flags & kPressed) != 0;
  if (f.absolute && !f.move) return false;
  f.x = f.y = 0;
  if (f.move) {
    const int64_t x = r.Signed(), y = r.Signed();
    if (x < std::numeric_limits<int>::min() || x > std::numeric_limits<int>::max() ||
        y < std::numeric_limits<int>::min() || y > std::numeric_limits<int>::max()) {
      return false;
    }
    f.x = static_cast<int>(x);
    f.y = static_cast<int>(y);
  }
  const uint64_t buttons = r.Var();
  const uint64_t keys = r.Var();
  // A key takes two bytes, so a count beyond half of what is left cannot be true. Testing it
  // before the resize keeps damaged bytes from asking for a huge allocation, and lets the loop
  // below read without checks.
  if (!r.ok || buttons > 0xFFFF || keys > static_cast<uint64_t>(r.end - r.at) / 2) return false;
  f.buttons = static_cast<uint16_t>(buttons);
  f.keys.resize(keys);
  for (pc::Keystroke& k : f.keys) {
    k.character = r.at[0];
    k.scan = r.at[1];
    r.at += 2;
  }
  return true;
}

void WriteCarry(Writer& w, const ReadCarry& c) {
  // The doubles go as their exact bits, since a rounded carry could make the pointer drift from
  // the original play.
  w.Fixed(std::bit_cast<uint64_t>(c.pad.velocity.carryX), 8);
  w.Fixed(std::bit_cast<uint64_t>(c.pad.velocity.carryY), 8);
  w.Fixed(std::bit_cast<uint64_t>(c.pad.velocity.heldMs), 8);
  w.Fixed(c.pad.velocity.digitalHeld ? 1 : 0, 1);
  w.Fixed(static_cast<uint32_t>(c.pad.lastX), 4);
  w.Fixed(static_cast<uint32_t>(c.pad.lastY), 4);
  w.Fixed(c.padButtons, 2);
  w.Fixed(c.gunButtons, 4);
  w.Fixed(static_cast<uint32_t>(c.mouseRestX), 4);
  w.Fixed(static_cast<uint32_t>(c.mouseRestY), 4);
  w.Fixed(c.read, 2);
}

bool ReadCarryFrom(Reader& r, ReadCarry& c) {
  c.pad.velocity.carryX = std::bit_cast<double>(r.Fixed(8));
  c.pad.velocity.carryY = std::bit_cast<double>(r.Fixed(8));
  c.pad.velocity.heldMs = std::bit_cast<double>(r.Fixed(8));
  const uint64_t held = r.Fixed(1);
  c.pad.velocity.digitalHeld = held == 1;
  // Back through 32 bits to a signed number: the -1 of a pad with no place yet was stored as
  // FFFFFFFF.
  c.pad.lastX = static_cast<int32_t>(r.Fixed(4));
  c.pad.lastY = static_cast<int32_t>(r.Fixed(4));
  c.padButtons = static_cast<uint16_t>(r.Fixed(2));
  c.gunButtons = static_cast<uint32_t>(r.Fixed(4));
  c.mouseRestX = static_cast<int32_t>(r.Fixed(4));
  c.mouseRestY = static_cast<int32_t>(r.Fixed(4));
  c.read = static_cast<uint16_t>(r.Fixed(2));
  // A slow mouse leaves less than a pixel (four quarters) of a step.
  return r.ok && held <= 1 && std::isfinite(c.pad.velocity.carryX) &&
         std::isfinite(c.pad.velocity.carryY) && std::isfinite(c.pad.velocity.heldMs) &&
         c.mouseRestX > -4 && c.mouseRestX < 4 && c.mouseRestY > -4 && c.mouseRestY < 4;
}

// zlib takes a length of type uInt, which may be narrower than size_t, so long input goes in
// pieces of at most 2^30 bytes.
uint32_t Crc(const uint8_t* bytes, size_t n) {
  uLong crc = ::crc32(0L, Z_NULL, 0);
  while (n > 0) {
    const auto piece = static_cast<uInt>(std::min<size_t>(n, 1u << 30));
    crc = ::crc32(crc, bytes, piece);
    bytes += piece;
    n -= piece;
  }
  return static_cast<uint32_t>(crc);
}

}  // namespace

DataName NameOfData(const SessionHeader& header) {
  Sha256 digest;
  // The extra byte is the text's terminating zero. It parts a name from what follows, so that
  // "ab", "c" and "a", "bc" do not give the same digest.
  digest.Add(header.program.data(), header.program.size() + 1);
  for (const FileDigest& file : header.files) {
    digest.Add(file.name.data(), file.name.size() + 1);
    digest.Add(file.sha256.data(), file.sha256.size());
  }
  return digest.Digest();
}

void InputLog::Clear() {
  *this = {};
}

// Only the last run stays open, and it is encoded when a different frame arrives. After A, A, B,
// closed_ holds A with count 2, B is open with count 1, Frames() is 3 and Runs() is 2.
void InputLog::Add(const FrameInput& frame, uint64_t count) {
  if (count == 0) return;
  frames_ += count;
  if (openCount_ != 0 && SameInput(open_, frame)) {
    openCount_ += count;
    return;
  }
  if (openCount_ != 0) {
    WriteRun(closed_, open_, openCount_);
    ++closedRuns_;
  }
  open_ = frame;
  openCount_ = count;
}

// The open run is written but not closed, so the log can go on lengthening it after a save.
void InputLog::AppendTo(std::vector<uint8_t>& out) const {
  out.insert(out.end(), closed_.begin(), closed_.end());
  if (openCount_ != 0) WriteRun(out, open_, openCount_);
}

// The open run is encoded just to be measured, as its length varies with its count and keys.
size_t InputLog::Bytes() const {
  std::vector<uint8_t> open;
  if (openCount_ != 0) WriteRun(open, open_, openCount_);
  return closed_.size() + open.size();
}

size_t StateBytes(const InputLog& log) {
  return kHeadBytes + log.Bytes() + kCrcBytes;
}

// An empty log needs 170 bytes and gets 4096; a state of 3584 still fits in 4096, while 3585 gets
// 8192.
size_t RoomForState(const InputLog& log) {
  constexpr size_t kRound = 4096, kSpare = 512;
  return (StateBytes(log) + kSpare + kRound - 1) / kRound * kRound;
}

// Built in a vector first and copied at the end, so that each failure leaves out untouched.
bool WriteState(const StateHead& head, const InputLog& log, uint8_t* out, size_t size) {
  if (head.frames != log.Frames()) return false;
  const size_t bytes = StateBytes(log);
  if (bytes > size) return false;
  std::vector<uint8_t> state;
  state.reserve(bytes);
  Writer w{state};
  w.Bytes(kTag, sizeof kTag);
  w.Fixed(kStateVersion, 4);
  w.Fixed((head.started ? kStarted : 0) | (head.ended ? kEnded : 0) |
              (head.shutdownAsked ? kShutdownAsked : 0),
          4);
  // The length goes in before the runs do, which is why it is worked out beforehand.
  w.Fixed(bytes, 8);
  w.Bytes(head.data.data(), head.data.size());
  w.Bytes(head.records.data(), head.records.size());
  w.Fixed(head.frames, 8);
  WriteCarry(w, head.carry);
  w.Fixed(log.Runs(), 8);
  log.AppendTo(state);
  w.Fixed(Crc(state.data(), state.size()), 4);
  // Catches a head whose fields no longer add up to kHeadBytes.
  if (state.size() != bytes) return false;
  std::memcpy(out, state.data(), bytes);
  std::memset(out + bytes, 0, size - bytes);
  return true;
}

bool ReadState(const uint8_t* bytes, size_t size, const DataName& data, StateView& out,
               std::string& why) {
  // With this minimum, none of the head's reads below can run past the buffer.
  if (bytes == nullptr || size < kHeadBytes + kCrcBytes) {
    why = "too short for a state";
    return false;
  }
  if (std::memcmp(bytes, kTag, sizeof kTag) != 0) {
    why = "not a state of this core";
    return false;
  }
  Reader r{bytes + sizeof kTag, bytes + size};
  const uint64_t version = r.Fixed(4);
  // Tested before the length and checksum, whose places are known for this version alone.
  if (version != kStateVersion) {
    why =
        "a state of version " + std::to_string(version) + ", not " + std::to_string(kStateVersion);
    return false;
  }
  const uint64_t flags = r.Fixed(4);
  const uint64_t length = r.Fixed(8);
  // May be less than size, as zeros pad the frontend's buffer; the lower bound keeps the
  // subtractions below from wrapping.
  if (length < kHeadBytes + kCrcBytes || length > size) {
    why = "cut short, or its length is wrong";
    return false;
  }
  if (Crc(bytes, length - kCrcBytes) !=
      Reader{bytes + length - kCrcBytes, bytes + length}.Fixed(4)) {
    why = "damaged (its checksum differs)";
    return false;
  }
  StateView view;
  StateHead& head = view.head;
  std::memcpy(head.data.data(), r.at, head.data.size());
  r.at += head.data.size();
  if (head.data != data) {
    why = "saved on another version of the game or other data";
    return false;
  }
  std::memcpy(head.records.data(), r.at, head.records.size());
  r.at += head.records.size();
  head.started = (flags & kStarted) != 0;
  head.ended = (flags & kEnded) != 0;
  head.shutdownAsked = (flags & kShutdownAsked) != 0;
  head.frames = r.Fixed(8);
  const bool carried = ReadCarryFrom(r, head.carry);
  view.runCount = r.Fixed(8);
  // A program that never started can have neither ended, been asked to shut down, nor run a frame.
  if ((flags & ~uint64_t{kStarted | kEnded | kShutdownAsked}) != 0 ||
      (!head.started && (head.ended || head.shutdownAsked || head.frames != 0)) || !carried) {
    why = "its flags or what the core carries are not a core's";
    return false;
  }
  view.runs = r.at;
  // From here the reader stops at the checksum, so a run cannot take its bytes or the padding for
  // input.
  r.end = bytes + length - kCrcBytes;
  view.runBytes = static_cast<size_t>(r.end - r.at);
  uint64_t frames = 0;
  FrameInput frame;
  // A false runCount cannot keep this going: each run uses up bytes, and ReadRun fails when they
  // are gone.
  for (uint64_t i = 0; i < view.runCount; ++i) {
    uint64_t count = 0;
    // frames never exceeds head.frames, so the subtraction cannot wrap, whereas adding a huge
    // count first could.
    if (!ReadRun(r, frame, count) || count > head.frames - frames) {
      why = "its frames' input is damaged or more than its frames";
      return false;
    }
    frames += count;
  }
  if (frames != head.frames || r.at != r.end) {
    why = "its frames' input does not add up to its frames";
    return false;
  }
  // Set only once everything has passed; a refused state leaves the caller's view as it was.
  out = view;
  return true;
}

// The same frame object is filled anew for each run, so a callback that keeps the input must copy
// it.
void ForEachRun(const StateView& view,
                const std::function<void(const FrameInput&, uint64_t)>& each) {
  Reader r{view.runs, view.runs + view.runBytes};
  FrameInput frame;
  for (uint64_t i = 0; i < view.runCount; ++i) {
    uint64_t count = 0;
    if (!ReadRun(r, frame, count)) return;
    each(frame, count);
  }
}

}  // namespace host
