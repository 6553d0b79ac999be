/*
 * Checks the saved states of the libretro core: an InputLog of frames, stored as runs of equal
 * frames, and a StateHead are written by WriteState and read back by ReadState. The tests save a
 * made-up game, replay its runs into a second log and expect the same bytes. They then damage the
 * state in one place at a time and expect a refusal that leaves the caller's view as it was. The
 * field offsets below are fixed by hand, so a change of the format must change them too.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "host/libretro/libretro_states.h"

namespace {

using host::FrameInput;

// Where the fields of a state lie, as the format has them.
constexpr size_t kVersionAt = 8, kFlagsAt = 12, kLengthAt = 16, kFramesAt = 101, kRunsAt = 158,
                 kFirstRunAt = 166;

// Consecutive bytes from the seed, so names made from 7 and 8 differ in each byte.
host::DataName Name(uint8_t seed) {
  host::DataName name{};
  for (size_t i = 0; i < name.size(); ++i) name[i] = static_cast<uint8_t>(seed + i);
  return name;
}

FrameInput Move(int x, int y, bool absolute = false, uint16_t buttons = 0) {
  FrameInput f;
  f.move = true;
  f.absolute = absolute;
  f.x = x;
  f.y = y;
  f.buttons = buttons;
  return f;
}

// A game's worth of frames: idle stretches, motion both ways, a touch, keys and buttons.
std::vector<FrameInput> Frames() {
  // Frames not set below stay as default ones, which makes the idle stretches.
  std::vector<FrameInput> frames(300);
  frames[10].keys = {{' ', 57}, {0, 30}};
  frames[10].pressed = true;
  // Each of these twenty frames has a motion of its own, so none can share a run with its
  // neighbour.
  for (int i = 40; i < 60; ++i) frames[static_cast<size_t>(i)] = Move(-(i * 37), i - 50);
  for (size_t i = 100; i < 180; ++i) frames[i] = Move(319, 199, true, 1);
  // The press makes the touch's first frame differ from the 79 after it, so the touch takes two
  // runs.
  frames[100].pressed = true;
  // The largest and smallest int, to show that motion is saved in full width. The smallest is
  // written as a subtraction because 2147483648 does not fit an int.
  frames[250] = Move(2147483647, -2147483647 - 1, false, 3);
  return frames;
}

// Fills the head with values that differ from the defaults, so that a field lost on the way shows.
// The frame count has to be the log's, or WriteState refuses the head.
host::StateHead Head(const host::InputLog& log) {
  host::StateHead head;
  head.data = Name(7);
  for (size_t i = 0; i < head.records.size(); ++i) head.records[i] = static_cast<uint8_t>(i * 5);
  head.started = true;
  head.shutdownAsked = true;
  head.ended = true;
  head.frames = log.Frames();
  // 428.58 has no exact binary form, so it comes back equal only if the whole double is saved.
  head.carry.pad.velocity = {
      .carryX = 0.375, .carryY = -1.5, .heldMs = 428.58, .digitalHeld = true};
  head.carry.pad.lastX = 160;
  head.carry.pad.lastY = -1;
  head.carry.padButtons = 0x0101;
  head.carry.gunButtons = 1u << 17;
  head.carry.mouseRestX = -3;
  head.carry.mouseRestY = 2;
  head.carry.read = 2;
  return head;
}

std::vector<uint8_t> Saved(const host::InputLog& log, const host::StateHead& head) {
  // The room is larger than the state. The filler is not zero, so the test can see that WriteState
  // clears what it does not use.
  std::vector<uint8_t> bytes(host::RoomForState(log), 0xEE);
  EXPECT_TRUE(host::WriteState(head, log, bytes.data(), bytes.size()));
  return bytes;
}

bool Same(const FrameInput& a, const FrameInput& b) {
  return a.keys == b.keys && a.move == b.move && a.absolute == b.absolute && a.x == b.x &&
         a.y == b.y && a.buttons == b.buttons && a.pressed == b.pressed;
}

TEST(LibretroStates, AStateGivesBackEveryFrameAndWhatTheCoreCarries) {
  host::InputLog log;
  const std::vector<FrameInput> frames = Frames();
  for (const FrameInput& f : frames) log.Add(f);
  EXPECT_EQ(log.Frames(), frames.size());
  // Counted by hand there are 29 runs: twenty for the motion, two for the touch, one each for
  // frames 10 and 250, and five idle stretches.
  EXPECT_LT(log.Runs(), 40u);  // the idle stretches and the touch held are a run each
  const host::StateHead head = Head(log);
  const std::vector<uint8_t> bytes = Saved(log, head);
  const size_t used = host::StateBytes(log);
  ASSERT_GE(bytes.size(), used);
  for (size_t i = used; i < bytes.size(); ++i) ASSERT_EQ(bytes[i], 0) << i;

  host::StateView view;
  std::string why;
  ASSERT_TRUE(host::ReadState(bytes.data(), bytes.size(), Name(7), view, why)) << why;
  EXPECT_EQ(view.head.records, head.records);
  EXPECT_TRUE(view.head.started && view.head.ended && view.head.shutdownAsked);
  EXPECT_EQ(view.head.frames, frames.size());
  EXPECT_EQ(view.head.carry.pad.velocity.carryX, 0.375);
  EXPECT_EQ(view.head.carry.pad.velocity.carryY, -1.5);
  EXPECT_EQ(view.head.carry.pad.velocity.heldMs, 428.58);
  EXPECT_TRUE(view.head.carry.pad.velocity.digitalHeld);
  EXPECT_EQ(view.head.carry.pad.lastY, -1);
  EXPECT_EQ(view.head.carry.padButtons, 0x0101);
  EXPECT_EQ(view.head.carry.gunButtons, 1u << 17);
  EXPECT_EQ(view.head.carry.mouseRestX, -3);
  EXPECT_EQ(view.head.carry.read, 2);
  std::vector<FrameInput> back;
  host::ForEachRun(view,
                   [&](const FrameInput& f, uint64_t count) { back.insert(back.end(), count, f); });
  ASSERT_EQ(back.size(), frames.size());
  for (size_t i = 0; i < frames.size(); ++i) EXPECT_TRUE(Same(back[i], frames[i])) << "frame " << i;

  // Only the bytes it uses count: the frontend's file may be the size it was told.
  ASSERT_TRUE(host::ReadState(bytes.data(), used, Name(7), view, why)) << why;

  // A log added to while replaying (many frames at once) is the log played frame by frame.
  host::InputLog replayed;
  // Adding a run with its count must merge just as adding its frames singly did; otherwise the run
  // count and the bytes compared below would differ.
  host::ForEachRun(view, [&](const FrameInput& f, uint64_t count) { replayed.Add(f, count); });
  EXPECT_EQ(Saved(replayed, Head(replayed)), bytes);
}

TEST(LibretroStates, NothingIsWrittenPastTheRoomGiven) {
  host::InputLog log;
  for (const FrameInput& f : Frames()) log.Add(f);
  const host::StateHead head = Head(log);
  const size_t used = host::StateBytes(log);
  // Eight bytes more than the state needs, filled with a pattern, stand guard behind the room
  // given.
  std::vector<uint8_t> bytes(used + 8, 0xAA);
  // One byte short is refused before anything is written, so no half state is left in the buffer.
  EXPECT_FALSE(host::WriteState(head, log, bytes.data(), used - 1));
  for (const uint8_t b : bytes) ASSERT_EQ(b, 0xAA);
  EXPECT_TRUE(host::WriteState(head, log, bytes.data(), used));
  for (size_t i = used; i < bytes.size(); ++i) EXPECT_EQ(bytes[i], 0xAA) << i;
  // Nor a head whose frames are not the log's.
  host::StateHead wrong = head;
  ++wrong.frames;
  EXPECT_FALSE(host::WriteState(wrong, log, bytes.data(), bytes.size()));
  // The room told grows with the game, and never falls short of the state.
  host::InputLog longer = log;
  // Each x is new, so nothing merges and the log grows by 5000 runs, the worst case for the room.
  for (int i = 0; i < 5000; ++i) longer.Add(Move(i, 0));
  EXPECT_GE(host::RoomForState(longer), host::StateBytes(longer) + 512);
  EXPECT_GT(host::RoomForState(longer), host::RoomForState(log));
}

// The checksum made again over a state changed on purpose, so that the check behind it is seen.
void Reseal(std::vector<uint8_t>& bytes) {
  // The length is read from the state, lowest byte first, because the vector is longer than the
  // state. The checksum covers all but the state's last four bytes, where it is stored, also
  // lowest byte first.
  uint64_t length = 0;
  for (size_t i = 0; i < 8; ++i) length |= uint64_t{bytes[kLengthAt + i]} << (8 * i);
  const uLong crc = ::crc32(::crc32(0L, Z_NULL, 0), bytes.data(), static_cast<uInt>(length - 4));
  for (size_t i = 0; i < 4; ++i) bytes[length - 4 + i] = static_cast<uint8_t>(crc >> (8 * i));
}

// Writes the low n bytes of the value, lowest first, as the state's numbers are stored.
void Put(std::vector<uint8_t>& bytes, size_t at, uint64_t value, size_t n) {
  for (size_t i = 0; i < n; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

TEST(LibretroStates, DamagedOrForeignStatesAreRefused) {
  host::InputLog log;
  for (const FrameInput& f : Frames()) log.Add(f);
  const std::vector<uint8_t> good = Saved(log, Head(log));
  const size_t used = host::StateBytes(log);
  // The data name defaults to the one the state was saved with; only the case about other data
  // gives another.
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    host::DataName data = Name(7);
  } cases[] = {
      {"empty", [](auto& b) { b.clear(); }},
      {"cut inside the head", [](auto& b) { b.resize(100); }},
      {"cut inside the runs", [&](auto& b) { b.resize(used - 10); }},
      {"cut by the checksum's last byte", [&](auto& b) { b.resize(used - 1); }},
      {"another tag", [](auto& b) { b[0] = 'X'; }},
      {"another version", [](auto& b) { Put(b, kVersionAt, 2, 4); }},
      {"a byte of a run changed", [](auto& b) { b[kFirstRunAt + 3] ^= 0x10; }},
      {"a byte of the records changed", [](auto& b) { b[60] ^= 1; }},
      {"a length beyond the bytes", [&](auto& b) { Put(b, kLengthAt, b.size() + 1, 8); }},
      {"saved on other data", [](auto&) {}, Name(8)},
      // Sealed again, to show the checks behind the checksum:
      {"a flag no core sets",
       [](auto& b) {
         b[kFlagsAt] |= 8;
         Reseal(b);
       }},
      {"ended before it started",
       [](auto& b) {
         // Clears the started flag alone, leaving ended set, which no real run can give.
         b[kFlagsAt] = static_cast<uint8_t>(b[kFlagsAt] & 0xFE);
         Reseal(b);
       }},
      {"a frame more than the runs hold",
       [](auto& b) {
         // 300 frames are 0x012C, so adding one to the low byte gives 301 without a carry.
         ++b[kFramesAt];
         Reseal(b);
       }},
      {"a frame fewer",
       [](auto& b) {
         --b[kFramesAt];
         Reseal(b);
       }},
      {"a run more than there are",
       [](auto& b) {
         ++b[kRunsAt];
         Reseal(b);
       }},
      {"a run fewer (bytes left over)",
       [](auto& b) {
         // The count drops from 29 to 28, so the last run's bytes lie unread before the checksum.
         --b[kRunsAt];
         Reseal(b);
       }},
      {"a run of no frames",
       [](auto& b) {
         // The first run is ten idle frames, whose count is in this byte; its flags are in the
         // next one.
         b[kFirstRunAt] = 0;
         Reseal(b);
       }},
      {"a run's unknown flag",
       [](auto& b) {
         b[kFirstRunAt + 1] |= 0x80;
         Reseal(b);
       }},
      {"a slow mouse's rest of a whole pixel",
       [](auto& b) {
         // The offset adds up the fields carried since byte 109: three doubles, one flag, two last
         // places, the pad's and the gun's buttons. That gives 148, the mouse's x rest. Rests are
         // in quarters of a pixel, so 4 is a whole one and should have been moved already.
         Put(b, 109 + 8 * 3 + 1 + 4 + 4 + 2 + 4, 4, 4);
         Reseal(b);
       }},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = good;
    c.damage(bytes);
    host::StateView view;
    // A mark that no state here holds: if it is still there after the refusal, ReadState has not
    // filled the view partway.
    view.head.frames = 12345;
    std::string why;
    EXPECT_FALSE(host::ReadState(bytes.data(), bytes.size(), c.data, view, why)) << c.what;
    // A refusal has to come with a reason that can be shown.
    EXPECT_FALSE(why.empty()) << c.what;
    EXPECT_EQ(view.head.frames, 12345u) << c.what << ": the view was changed";
  }
}

TEST(LibretroStates, AStateBeforeTheProgramStartedHoldsTheScoresAlone) {
  // With an empty log and the head's default frame count the two agree, so the state is written
  // with no runs at all, and the records still come back.
  host::InputLog log;
  host::StateHead head;
  head.data = Name(1);
  head.records[0] = 9;
  std::vector<uint8_t> bytes(host::RoomForState(log));
  ASSERT_TRUE(host::WriteState(head, log, bytes.data(), bytes.size()));
  host::StateView view;
  std::string why;
  ASSERT_TRUE(host::ReadState(bytes.data(), bytes.size(), Name(1), view, why)) << why;
  EXPECT_FALSE(view.head.started);
  EXPECT_EQ(view.head.records[0], 9);
  EXPECT_EQ(view.runCount, 0u);
}

}  // namespace
