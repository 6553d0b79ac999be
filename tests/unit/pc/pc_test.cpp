// The emulated PC: what its BIOS, driver, ports and DOS services do, on machine time.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <set>

#include "machine_fixture.h"
#include "pc/input_calls.h"
#include "pc/machine.h"

namespace {

using testing_support::MachineTest;

class PcTest : public MachineTest {};

pc::Regs Mouse(uint16_t ax, uint16_t cx = 0, uint16_t dx = 0, pc::MouseHandler h = nullptr) {
  pc::Regs r;
  r.ax = ax;
  r.cx = cx;
  r.dx = dx;
  pc::MouseInterrupt(r, h);
  return r;
}

std::vector<std::pair<uint16_t, uint16_t>> handlerCalls;
void RecordingHandler(uint16_t condition, uint16_t buttons) {
  handlerCalls.emplace_back(condition, buttons);
}

TEST_F(PcTest, ModeSetClearsTheScreenAndLoadsTheDefaultColours) {
  pc::State().vram[123] = 7;
  pc::State().dac[0] = 63;
  pc::Regs r;
  r.ax = 0x0013;
  pc::VideoInterrupt(r);
  EXPECT_EQ(pc::State().mode, 0x13);
  EXPECT_EQ(pc::State().vram[123], 0);
  const uint8_t* dac = pc::State().dac;
  EXPECT_EQ(std::vector<uint8_t>(dac, dac + 6), (std::vector<uint8_t>{0, 0, 0, 0, 0, 42}));
  EXPECT_EQ(std::vector<uint8_t>(dac + 15 * 3, dac + 16 * 3), (std::vector<uint8_t>{63, 63, 63}));
  EXPECT_EQ(dac[31 * 3], 63);  // the grey ramp ends in white
  EXPECT_EQ(std::vector<uint8_t>(dac + 32 * 3, dac + 33 * 3), (std::vector<uint8_t>{0, 0, 63}));
  for (const int unsupported : {0x0042, 0x0093, 0x0113}) {
    r.ax = static_cast<uint16_t>(unsupported);
    EXPECT_THROW(pc::VideoInterrupt(r), pc::Fault) << unsupported;
  }
}

TEST_F(PcTest, RetraceIsSeenOncePerRefreshByOneDacLoad) {
  // At time 0 a retrace is under way and unused: the status port shows it at once.
  EXPECT_EQ(pc::PortIn(0x3DA) & 8, 8);
  EXPECT_EQ(pc::Clock(), 0u);
  pc::PortOut(0x3C8, 0);
  for (int i = 0; i < 768; ++i) pc::PortOut(0x3C9, static_cast<uint8_t>(i % 64));
  EXPECT_EQ(pc::State().dacLoads, 1u);
  // That retrace is taken: polling now waits for the next refresh.
  EXPECT_EQ(pc::PortIn(0x3DA) & 8, 0);
  EXPECT_EQ(pc::Clock(), pc::kRefreshUs);
  EXPECT_EQ(pc::PortIn(0x3DA) & 8, 8);
  // Past the 64 us of a retrace the bit is clear until the next one.
  pc::AdvanceClock(2 * pc::kRefreshUs + pc::kRetraceUs);
  EXPECT_EQ(pc::PortIn(0x3DA) & 8, 0);
  EXPECT_EQ(pc::Clock(), 3u * pc::kRefreshUs);
}

TEST_F(PcTest, DacTakesThreeWritesAnEntryWithAutoIncrement) {
  pc::PortOut(0x3C8, 5);
  for (const int v : {1, 2, 3, 4, 5, 0xFF}) pc::PortOut(0x3C9, static_cast<uint8_t>(v));
  const uint8_t* dac = pc::State().dac;
  EXPECT_EQ(std::vector<uint8_t>(dac + 15, dac + 21), (std::vector<uint8_t>{1, 2, 3, 4, 5, 63}));
}

TEST_F(PcTest, KeyboardBufferHoldsFifteenKeystrokes) {
  for (uint8_t i = 0; i < 16; ++i) pc::PushKeystroke(static_cast<uint8_t>(97 + i), i);
  pc::Regs r;
  r.ax = 0x1100;
  pc::KeyboardInterrupt(r);
  EXPECT_FALSE(r.zf);
  EXPECT_EQ(r.ax, 0x0061);  // a peek does not take it
  std::string got;
  for (;;) {
    r.ax = 0x1100;
    pc::KeyboardInterrupt(r);
    if (r.zf) break;
    r.ax = 0x1000;
    pc::KeyboardInterrupt(r);
    got += static_cast<char>(r.ax & 0xFF);
  }
  EXPECT_EQ(got, "abcdefghijklmno");  // the sixteenth was dropped
}

TEST_F(PcTest, KeyReadWaitsLookingEveryMillisecond) {
  host.At(37, [] { pc::PushKeystroke('x', 0x2D); });
  pc::Regs r;
  r.ax = 0x1000;
  pc::KeyboardInterrupt(r);
  EXPECT_EQ(r.ax, 0x2D78);
  EXPECT_EQ(pc::Clock(), 37000u);
}

TEST_F(PcTest, MouseResetCentresHidesRestoresRangesAndRemovesTheHandler) {
  Mouse(0x0C, 0xFF, 0, RecordingHandler);
  Mouse(7, 0, 100);
  Mouse(1);
  const pc::Regs reset = Mouse(0);
  EXPECT_EQ(reset.ax, 0xFFFF);
  const pc::Regs at = Mouse(3);
  EXPECT_EQ(at.cx, 320);
  EXPECT_EQ(at.dx, 100);
  EXPECT_FALSE(pc::PointerShown());
  handlerCalls.clear();
  pc::MouseMoveTo(639, 199);
  EXPECT_TRUE(handlerCalls.empty());
  EXPECT_EQ(Mouse(3).cx, 639);
}

TEST_F(PcTest, MouseVisibilityCounterStopsAtZero) {
  Mouse(0);
  Mouse(1);
  Mouse(1);
  EXPECT_TRUE(pc::PointerShown());
  Mouse(2);
  EXPECT_FALSE(pc::PointerShown());
  Mouse(1);
  EXPECT_TRUE(pc::PointerShown());
}

TEST_F(PcTest, MousePositionsAreClampedToTheRanges) {
  Mouse(0);
  Mouse(7, 615, 0);  // minimum and maximum in either order
  Mouse(8, 5, 185);
  pc::MouseMoveTo(700, 0);
  pc::Regs r = Mouse(3);
  EXPECT_EQ(r.cx, 615);
  EXPECT_EQ(r.dx, 5);
  pc::MouseMoveTo(-20, 300);
  r = Mouse(3);
  EXPECT_EQ(r.cx, 0);
  EXPECT_EQ(r.dx, 185);
}

TEST_F(PcTest, HandlerIsCalledOnlyForTheEventsOfItsMask) {
  Mouse(0);
  handlerCalls.clear();
  Mouse(0x0C, 1 | 2 | 8, 0, RecordingHandler);
  pc::MouseMoveTo(100, 50);
  pc::MouseSetButtons(1);  // left press
  pc::MouseSetButtons(0);  // left release: not in the mask
  pc::MouseSetButtons(3);  // both pressed at one event
  pc::MouseSetButtons(0);
  using Call = std::pair<uint16_t, uint16_t>;
  EXPECT_EQ(handlerCalls, (std::vector<Call>{{1, 0}, {2, 1}, {0x0A, 3}}));
  Mouse(0x0C, 0, 0, RecordingHandler);
  pc::MouseMoveTo(10, 10);
  EXPECT_EQ(handlerCalls.size(), 3u);
}

TEST_F(PcTest, AbsentDriverAnswersNothingUntilPluggedAndReset) {
  pc::PlugMouse(false);
  EXPECT_EQ(Mouse(0).ax, 0);
  Mouse(1);
  EXPECT_FALSE(pc::PointerShown());
  pc::PlugMouse(true);
  EXPECT_EQ(Mouse(0).ax, 0xFFFF);
}

TEST_F(PcTest, MousePollPacesBusyLoops) {
  Mouse(0);
  Mouse(3);
  EXPECT_EQ(pc::Clock(), 0u);
  Mouse(3);
  EXPECT_EQ(pc::Clock(), 1000u);
  pc::PassTime(500);
  Mouse(3);
  EXPECT_EQ(pc::Clock(), 1500u);
}

TEST_F(PcTest, FilesAreFoundWithoutRegardToCaseAndOnlyAsPlainNames) {
  WriteFile("Trompe.pal", "abc");
  std::filesystem::create_directory("dir.dat");
  int h = -1;
  EXPECT_EQ(pc::FileOpen("trompe.PAL", false, h), 0);
  char buf[4] = {};
  uint32_t got = 0;
  EXPECT_EQ(pc::FileRead(h, buf, 4, got), 0);
  EXPECT_EQ(got, 3u);
  EXPECT_EQ(pc::FileClose(h), 0);
  for (const char* name : {"missing.pal", "dir.dat", "./Trompe.pal", "../Trompe.pal", ""}) {
    EXPECT_EQ(pc::FileOpen(name, false, h), 2) << name;
  }
}

std::string ReadAll(std::string_view name) {
  int h = -1;
  if (pc::FileOpen(name, false, h) != 0) return "<not found>";
  char buf[16] = {};
  uint32_t got = 0;
  pc::FileRead(h, buf, sizeof buf, got);
  pc::FileClose(h);
  return std::string(buf, got);
}

void AgeFile(const char* name) {
  const timespec past[2] = {{::time(nullptr) - 60, 0}, {::time(nullptr) - 60, 0}};
  ::utimensat(AT_FDCWD, name, past, 0);
}

// Outside changes can only be seen once machine time may have passed: after an idle point.
void IdlePoint() {
  pc::PassTime(0);
}

TEST_F(PcTest, FilesChangedOrMadeBetweenOpensAreSeenAsTheyAreNow) {
  WriteFile("a.dat", "abc");
  EXPECT_EQ(ReadAll("a.dat"), "abc");
  WriteFile("a.dat", "xyz");  // at once, the same size
  IdlePoint();
  EXPECT_EQ(ReadAll("A.DAT"), "xyz");
  AgeFile("a.dat");
  AgeFile(".");
  IdlePoint();
  EXPECT_EQ(ReadAll("a.dat"), "xyz");
  WriteFile("a.dat", "uvw");
  IdlePoint();
  EXPECT_EQ(ReadAll("a.dat"), "uvw");
  WriteFile("B.dat", "new");
  EXPECT_EQ(ReadAll("b.dat"), "new");
  std::filesystem::remove("B.dat");
  WriteFile("b.DAT", "moved");
  IdlePoint();
  EXPECT_EQ(ReadAll("b.dat"), "moved");

  int h = -1;
  ASSERT_EQ(pc::FileOpen("a.dat", true, h), 0);
  uint32_t put = 0;
  ASSERT_EQ(pc::FileSeek(h, 1), 0);
  ASSERT_EQ(pc::FileWrite(h, "Q", 1, put), 0);
  pc::FileClose(h);
  EXPECT_EQ(ReadAll("a.dat"), "uQw") << "the program's own write is seen at once";
  EXPECT_EQ(ReadFile("a.dat"), (std::vector<uint8_t>{'u', 'Q', 'w'}));
}

TEST_F(PcTest, ReadOnlyFileIsDeniedToAWriteOpen) {
  WriteFile("records.dat", "x");
  ::chmod("records.dat", 0444);
  int h = -1;
  EXPECT_EQ(pc::FileOpen("records.dat", true, h), 5);
  EXPECT_EQ(pc::FileOpen("records.dat", false, h), 0);
}

// The player's folder over a read-only installed one: names are found in the first folder that
// has them, whatever the case; a write open of a file found only below writes a copy made in the
// first folder, and the one below is never written, even when it is read-only itself.
TEST_F(PcTest, CurrentDirectoryLooksUpFoldersInTurnAndWritesOnlyTheFirst) {
  std::filesystem::create_directories("player");
  std::filesystem::create_directories("installed");
  WriteFile("installed/RECORDS.DAT", "abc");
  WriteFile("installed/fases.txt", "below");
  WriteFile("player/Fases.TXT", "above");
  ::chmod("installed/RECORDS.DAT", 0444);
  ::chmod("installed", 0555);
  host::SetCurrentDirectory({"player", "installed"});

  EXPECT_EQ(ReadAll("fases.txt"), "above");
  EXPECT_EQ(ReadAll("records.dat"), "abc");
  EXPECT_FALSE(std::filesystem::exists("player/RECORDS.DAT"));
  int h = -1;
  ASSERT_EQ(pc::FileOpen("records.dat", true, h), 0);
  uint32_t put = 0;
  ASSERT_EQ(pc::FileSeek(h, 1), 0);
  ASSERT_EQ(pc::FileWrite(h, "Q", 1, put), 0);
  pc::FileClose(h);
  EXPECT_EQ(ReadAll("records.dat"), "aQc");
  EXPECT_EQ(ReadFile("player/RECORDS.DAT"), (std::vector<uint8_t>{'a', 'Q', 'c'}));
  EXPECT_EQ(ReadFile("installed/RECORDS.DAT"), (std::vector<uint8_t>{'a', 'b', 'c'}));
  // The copy is the player's own: it is written in place from now on.
  ASSERT_EQ(pc::FileOpen("records.dat", true, h), 0);
  pc::FileClose(h);
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator("player")) {
    names.insert(entry.path().filename().string());
  }
  EXPECT_EQ(names, (std::set<std::string>{"Fases.TXT", "RECORDS.DAT"}));

  // A first folder that cannot take the copy denies the write open; the files stay readable.
  host::SetCurrentDirectory({"gone", "installed"});
  EXPECT_EQ(pc::FileOpen("records.dat", true, h), 5);
  EXPECT_EQ(ReadAll("records.dat"), "abc");
  EXPECT_EQ(pc::FileOpen("none.dat", false, h), 2);
  ::chmod("installed", 0755);
}

std::set<std::string> Names(const char* folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

uint32_t WriteAt(int h, uint32_t at, std::string_view bytes) {
  uint32_t put = 0;
  EXPECT_EQ(pc::FileSeek(h, at), 0);
  EXPECT_EQ(pc::FileWrite(h, bytes.data(), static_cast<uint32_t>(bytes.size()), put), 0);
  return put;
}

std::string ReadAt(int h, uint32_t at, uint32_t count) {
  std::string bytes(count, '\0');
  uint32_t got = 0;
  EXPECT_EQ(pc::FileSeek(h, at), 0);
  EXPECT_EQ(pc::FileRead(h, bytes.data(), count, got), 0);
  bytes.resize(got);
  return bytes;
}

// What a handle writes reaches the file whole when it is closed or the program ends, and not
// before: a kill at any moment leaves the file as it was or as it became. The handle itself reads
// what it wrote at once; other handles see the file as it was.
TEST_F(PcTest, WritesReachTheFileWholeWhenTheHandleIsClosedOrTheProgramEnds) {
  WriteFile("records.dat", "abcdef");
  int h = -1, other = -1;
  ASSERT_EQ(pc::FileOpen("records.dat", true, h), 0);
  EXPECT_EQ(WriteAt(h, 2, "XY"), 2u);
  EXPECT_EQ(WriteAt(h, 6, "gh"), 2u);
  EXPECT_EQ(ReadAt(h, 0, 16), "abXYefgh");
  uint32_t size = 0;
  EXPECT_EQ(pc::FileSize(h, size), 0);
  EXPECT_EQ(size, 8u);
  EXPECT_EQ(ReadFile("records.dat"), (std::vector<uint8_t>{'a', 'b', 'c', 'd', 'e', 'f'}));
  ASSERT_EQ(pc::FileOpen("records.dat", false, other), 0);
  EXPECT_EQ(ReadAt(other, 0, 16), "abcdef");
  EXPECT_EQ(pc::FileClose(h), 0);
  EXPECT_EQ(ReadAt(other, 0, 16), "abcdef");
  pc::FileClose(other);
  EXPECT_EQ(ReadAll("records.dat"), "abXYefgh");
  EXPECT_EQ(Names("."), (std::set<std::string>{"records.dat"}));

  // The program's end in order keeps what it wrote; a machine started afresh under a program
  // that ended in no order (a fault) leaves the file as it was. Neither leaves anything behind.
  ASSERT_EQ(pc::FileOpen("records.dat", true, h), 0);
  WriteAt(h, 0, "1");
  EXPECT_EQ(EndCode([] { pc::Terminate(0); }), 0);
  EXPECT_EQ(ReadAll("records.dat"), "1bXYefgh");
  ASSERT_EQ(pc::FileOpen("records.dat", true, h), 0);
  WriteAt(h, 0, "2");
  pc::Boot();
  host::SetCurrentDirectory({"."});
  EXPECT_EQ(ReadAll("records.dat"), "1bXYefgh");
  EXPECT_EQ(Names("."), (std::set<std::string>{"records.dat"}));
}

// A full disk: the write comes up short, and the file keeps what it held before the handle wrote.
TEST_F(PcTest, AShortWriteLeavesTheFileAsItWas) {
  WriteFile("records.dat", std::string(100, 'r'));
  ::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  ::getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  small.rlim_cur = 150;
  ::setrlimit(RLIMIT_FSIZE, &small);
  int h = -1;
  ASSERT_EQ(pc::FileOpen("records.dat", true, h), 0);
  EXPECT_EQ(WriteAt(h, 0, "new"), 3u);
  EXPECT_EQ(WriteAt(h, 140, std::string(20, 'w')), 10u);
  EXPECT_EQ(pc::FileClose(h), 0);
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, SIG_DFL);
  EXPECT_EQ(ReadAll("records.dat"), std::string(16, 'r'));
  EXPECT_EQ(std::filesystem::file_size("records.dat"), 100u);
  EXPECT_EQ(Names("."), (std::set<std::string>{"records.dat"}));
}

// Where no new version can be made beside the file (a folder that takes no new file, a full
// disk), the file is written over through its own descriptor, and only at the commit: until then
// it is as it was, and the new version reads as written, the file's own bytes in the gaps and
// zeros past its end.
TEST_F(PcTest, WithNoRoomBesideItTheFileIsWrittenOverAtTheCommit) {
  WriteFile("records.dat", "abcdefghij");
  const host::Descriptor fd(::open("records.dat", O_RDWR | O_CLOEXEC));
  host::FileContents bytes;
  bytes.bytes = ReadFile("records.dat");
  host::PendingFile version;
  ASSERT_EQ(version.Begin("gone/records.dat", bytes, "gone/records.dat", 0644, fd.Get()), 0);
  EXPECT_TRUE(version.InPlace());
  EXPECT_EQ(version.Write(2, "XY", 2), 2u);
  EXPECT_EQ(version.Write(7, "Z", 1), 1u);
  EXPECT_EQ(version.Write(12, "END", 3), 3u);
  std::string read(15, '?');
  EXPECT_EQ(version.Read(0, read.data(), read.size()), 15u);
  EXPECT_EQ(read, std::string("abXYefgZij\0\0END", 15));
  EXPECT_EQ(ReadAll("records.dat"), "abcdefghij");
  version.Discard();
  EXPECT_EQ(ReadAll("records.dat"), "abcdefghij");

  ASSERT_EQ(version.Begin("gone/records.dat", bytes, "gone/records.dat", 0644, fd.Get()), 0);
  EXPECT_EQ(version.Write(12, "END", 3), 3u);
  EXPECT_EQ(version.Write(0, "Q", 1), 1u);
  EXPECT_TRUE(version.Commit());
  EXPECT_EQ(ReadFile("records.dat"), (std::vector<uint8_t>{'Q', 'b', 'c', 'd', 'e', 'f', 'g', 'h',
                                                           'i', 'j', 0, 0, 'E', 'N', 'D'}));
  EXPECT_EQ(Names("."), (std::set<std::string>{"records.dat"}));
  // With neither a new version nor the file's descriptor, nothing can be written.
  EXPECT_NE(version.Begin("gone/records.dat", bytes, "gone/records.dat", 0644), 0);
  EXPECT_FALSE(version.Started());
}

// A link may be read through, never written through.
TEST_F(PcTest, ALinkIsDeniedToAWriteOpen) {
  std::filesystem::create_directories("data");
  WriteFile("outside.dat", "keep");
  std::filesystem::create_symlink("../outside.dat", "data/records.dat");
  host::SetCurrentDirectory({"data"});
  int h = -1;
  EXPECT_EQ(pc::FileOpen("records.dat", true, h), 5);
  EXPECT_EQ(ReadAll("records.dat"), "keep");
  EXPECT_EQ(ReadFile("outside.dat"), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
}

// A file larger than is worth holding is read where the program asks, and its size, as DOS
// has it, stops at 32 bits.
TEST_F(PcTest, ALargeFileIsReadWhereAsked) {
  const off_t huge = off_t{5} << 30;
  {
    std::ofstream out("huge.pal", std::ios::binary);
    out << "head";
    out.seekp(3 << 20);
    out << "mark";
  }
  ASSERT_EQ(::truncate("huge.pal", huge), 0);
  int h = -1;
  ASSERT_EQ(pc::FileOpen("huge.pal", false, h), 0);
  EXPECT_EQ(ReadAt(h, 0, 4), "head");
  EXPECT_EQ(ReadAt(h, 3 << 20, 4), "mark");
  EXPECT_EQ(ReadAt(h, 4, 2), std::string(2, '\0'));
  uint32_t size = 0;
  EXPECT_EQ(pc::FileSize(h, size), 0);
  EXPECT_EQ(size, UINT32_MAX);
  pc::FileClose(h);
  // Written, it is copied once, and each write then costs what it writes.
  WriteFile("big.dat", std::string(3 << 20, 'b'));
  ASSERT_EQ(pc::FileOpen("big.dat", true, h), 0);
  WriteAt(h, 2 << 20, "wxyz");
  EXPECT_EQ(ReadAt(h, (2 << 20) - 1, 6), "bwxyzb");
  pc::FileClose(h);
  ASSERT_EQ(pc::FileOpen("big.dat", false, h), 0);
  EXPECT_EQ(ReadAt(h, (2 << 20) - 1, 6), "bwxyzb");
  pc::FileClose(h);
}

// A disk of a host's own: the file services keep the handles and ask it for the rest, in the
// order DOS answers (no such file before too many files), committing only what was written whole.
class MemoryDisk final : public pc::Disk {
 public:
  std::map<std::string, std::string, std::less<>> files;
  std::vector<std::string> calls;

  bool Find(std::string_view name) override { return files.contains(name); }
  uint16_t Open(int slot, std::string_view name, bool forWriting, uint32_t& size) override {
    calls.push_back("open " + std::to_string(slot) + (forWriting ? " w" : " r"));
    path_[slot] = "mem:" + std::string(name);
    const auto it = files.find(name);
    if (it == files.end()) return 2;
    if (name == "locked.dat") return 5;
    open_[slot] = it->second;
    size = static_cast<uint32_t>(it->second.size());
    return 0;
  }
  uint32_t Read(int slot, uint32_t at, void* out, uint32_t count) override {
    std::copy_n(open_[slot].data() + at, count, static_cast<char*>(out));
    return count;
  }
  bool BeginWrite(int slot) override {
    calls.push_back("begin " + std::to_string(slot));
    return true;
  }
  // Takes four bytes at most: a full disk.
  uint32_t Write(int slot, uint32_t at, const void* in, uint32_t count) override {
    const uint32_t put = std::min(count, 4 - std::min(at, 4u));
    open_[slot].resize(std::max<size_t>(open_[slot].size(), at + put));
    open_[slot].replace(at, put, static_cast<const char*>(in), put);
    return put;
  }
  bool Close(int slot, bool commit) override {
    calls.push_back("close " + std::to_string(slot) + (commit ? " commit" : ""));
    if (commit) files[path_[slot].substr(4)] = open_[slot];
    return true;
  }
  void Idle() override { calls.push_back("idle"); }
  const std::string& Path(int slot) const override { return path_[slot]; }
  bool ThroughLink(int) const override { return false; }

 private:
  std::string path_[pc::kMaxOpenFiles], open_[pc::kMaxOpenFiles];
};

TEST_F(PcTest, TheFileServicesKeepTheHandlesAndAskTheDiskForTheRest) {
  MemoryDisk disk;
  disk.files = {{"a.dat", "abc"}, {"locked.dat", ""}};
  pc::AttachDisk(&disk);
  int h = -1, w = -1;
  ASSERT_EQ(pc::FileOpen("a.dat", true, w), 0);
  ASSERT_EQ(pc::FileOpen("a.dat", false, h), 0);
  EXPECT_EQ(h, w + 1);
  uint32_t n = 0;
  EXPECT_EQ(pc::FileWrite(w, "xy", 2, n), 0);
  EXPECT_EQ(pc::FileWrite(w, "z", 1, n), 0);
  char read[4] = {};
  EXPECT_EQ(pc::FileRead(h, read, 4, n), 0);
  EXPECT_EQ(std::string(read, n), "abc") << "at most the handle's size";
  pc::PassTime(0);
  EXPECT_EQ(pc::FileClose(w), 0);
  EXPECT_EQ(disk.files["a.dat"], "xyz");
  EXPECT_EQ(disk.calls, (std::vector<std::string>{"open 0 w", "open 1 r", "begin 0", "idle",
                                                  "close 0 commit"}));

  // A write that comes up short is never committed, and no later write of the handle is tried.
  ASSERT_EQ(pc::FileOpen("a.dat", true, w), 0);
  EXPECT_EQ(pc::FileWrite(w, "12345", 5, n), 0);
  EXPECT_EQ(n, 4u);
  EXPECT_EQ(pc::FileWrite(w, "6", 1, n), 0);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(pc::FileClose(w), 0);
  EXPECT_EQ(disk.files["a.dat"], "xyz");

  // A denied open names the disk's own path; no free handle is error 4 for a file, 2 for none.
  EXPECT_EQ(pc::FileOpen("locked.dat", false, w), 5);
  pc::KeepFailedFile();
  EXPECT_EQ(pc::FailedFile(), "opening mem:locked.dat");
  for (int i = 1; i < pc::kMaxOpenFiles; ++i) ASSERT_EQ(pc::FileOpen("a.dat", false, w), 0);
  disk.calls.clear();
  EXPECT_EQ(pc::FileOpen("a.dat", false, w), 4);
  EXPECT_EQ(pc::FileOpen("b.dat", false, w), 2);
  EXPECT_TRUE(disk.calls.empty()) << "found, never opened";

  // Boot closes every handle without committing, and detaches the disk.
  ASSERT_EQ(pc::FileClose(h), 0);
  ASSERT_EQ(pc::FileOpen("a.dat", true, w), 0);
  pc::Boot();
  EXPECT_EQ(disk.calls.size(), size_t{pc::kMaxOpenFiles} + 2);
  EXPECT_TRUE(std::none_of(disk.calls.begin(), disk.calls.end(),
                           [](const std::string& c) { return c.ends_with("commit"); }));
  EXPECT_EQ(pc::FileOpen("a.dat", false, h), 2) << "no disk: no file";
}

TEST_F(PcTest, HeapKeepsItsLimitAndTheSizeOfEveryBlock) {
  pc::Boot(1000);
  void* a = pc::HeapAllocate(600);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(pc::HeapAllocate(401), nullptr);
  void* b = pc::HeapAllocate(400);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(pc::State().heapInUse, 1000u);
  EXPECT_THROW(pc::HeapRelease(a, 599), pc::Fault);
  pc::HeapRelease(a, 600);
  pc::HeapRelease(b, 400);
  EXPECT_EQ(pc::State().heapInUse, 0u);

  // The bytes of a released block serve a later one, which still starts as zeroes.
  auto* c = static_cast<uint8_t*>(pc::HeapAllocate(300));
  std::memset(c, 0xAB, 300);
  pc::HeapRelease(c, 300);
  auto* d = static_cast<uint8_t*>(pc::HeapAllocate(200));
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(std::all_of(d, d + 200, [](uint8_t x) { return x == 0; }));
  EXPECT_THROW(pc::HeapRelease(d, 300), pc::Fault) << "the newest block, with another size";
  void* e = pc::HeapAllocate(10);
  pc::HeapRelease(d, 200);
  pc::HeapRelease(e, 10);
  EXPECT_THROW(pc::HeapRelease(e, 10), pc::Fault) << "released twice";
  EXPECT_THROW(pc::HeapRelease(d, 200), pc::Fault);
  EXPECT_EQ(pc::State().heapInUse, 0u);
}

TEST_F(PcTest, ConsoleWritesLikeATeletypeAndScrolls) {
  pc::ConsoleClear();
  pc::ConsoleWrite("ab\r\ncd\nx\ry");
  EXPECT_EQ(pc::State().text[0][0][0], 'a');
  EXPECT_EQ(pc::State().text[1][0][0], 'c');
  EXPECT_EQ(pc::State().text[2][2][0], 'x');  // LF alone keeps the column
  EXPECT_EQ(pc::State().text[2][0][0], 'y');
  EXPECT_EQ(host.console, "ab\r\ncd\nx\ry");
  for (int i = 0; i < 25; ++i) pc::ConsoleWrite("\r\n");
  EXPECT_EQ(pc::State().text[0][0][0], ' ');
  EXPECT_EQ(pc::State().cursorRow, 24);
}

TEST_F(PcTest, BootStartsTheWholeMachineAfresh) {
  WriteFile("level.txt", "x");
  int h = -1;
  ASSERT_EQ(pc::FileOpen("level.txt", false, h), 0);
  ASSERT_NE(pc::HeapAllocate(100), nullptr);
  pc::Regs r;
  r.ax = 0x0013;
  pc::VideoInterrupt(r);
  pc::PushKeystroke(0, 0x48);
  pc::State().secondCodeDue = true;
  pc::PlugMouse(false);
  pc::PassTime(5000);
  const uint64_t idlePoints = host.idlePoints;
  const uint64_t changes = pc::Display().changes;

  pc::Boot(2000);
  EXPECT_GT(pc::Display().changes, changes) << "a new machine is never taken for the old screen";
  const pc::Machine& m = pc::State();
  EXPECT_EQ(m.mode, pc::kTextMode);
  EXPECT_EQ(m.text[0][0][0], ' ');
  EXPECT_EQ(m.text[0][0][1], 0x07);
  EXPECT_EQ(m.dac[15 * 3], 63) << "the adapter's colours";
  EXPECT_EQ(m.keyCount, 0);
  EXPECT_FALSE(m.secondCodeDue);
  EXPECT_TRUE(m.mouse.plugged);
  EXPECT_EQ(m.heapLimit, 2000u);
  EXPECT_EQ(m.heapInUse, 0u);
  EXPECT_TRUE(pc::HeapEmpty());
  EXPECT_TRUE(std::none_of(std::begin(m.openFiles), std::end(m.openFiles),
                           [](const pc::OpenFile& f) { return f.open; }));
  uint32_t got = 0;
  uint8_t byte = 0;
  EXPECT_EQ(pc::FileRead(h, &byte, 1, got), 6) << "every handle closed";
  EXPECT_EQ(pc::Clock(), 0u);
  pc::PassTime(1000);
  EXPECT_EQ(host.idlePoints, idlePoints) << "no host attached";
}

TEST_F(PcTest, DisplayViewShowsTheMachineAndCountsEveryChange) {
  const pc::DisplayView view = pc::Display();
  EXPECT_EQ(view.vram, pc::State().vram) << "no copy";
  EXPECT_EQ(view.dac, pc::State().dac);
  EXPECT_EQ(&view.text[0][0][0], &pc::State().text[0][0][0]);

  const struct {
    const char* what;
    void (*change)();
    bool counted;
  } cases[] = {
      {"video memory taken", [] { pc::VideoMemory()[7] = 1; }, true},
      {"DAC written", [] { pc::PortOut(0x3C9, 5); }, true},
      {"mode set",
       [] {
         pc::Regs r;
         r.ax = 0x0013;
         pc::VideoInterrupt(r);
       },
       true},
      {"console written", [] { pc::ConsoleWrite("a"); }, true},
      {"pointer shown", [] { Mouse(1); }, true},
      {"pointer moved", [] { pc::MouseMoveTo(10, 20); }, true},
      {"ranges set", [] { Mouse(7, 100, 200); }, true},
      {"keystroke", [] { pc::PushKeystroke('a', 0x1E); }, false},
      {"time passed", [] { pc::PassTime(1000); }, false},
      {"buttons", [] { pc::MouseSetButtons(1); }, false},
  };
  Mouse(0);
  for (const auto& c : cases) {
    const uint64_t before = pc::Display().changes;
    c.change();
    EXPECT_EQ(pc::Display().changes != before, c.counted) << c.what;
  }
  const pc::DisplayView now = pc::Display();
  EXPECT_EQ(now.mode, pc::kGraphicsMode);
  EXPECT_TRUE(now.pointerShown);
  EXPECT_EQ(now.pointerRawX, 100);
  EXPECT_EQ(now.pointerX, 50);
  EXPECT_EQ(now.pointerY, 20);
  EXPECT_EQ(now.keystrokesWaiting, 1);

  // Hidden again, the pointer was shown at every count up to the hide: a host that last looked
  // at one of those knows it was shown since.
  EXPECT_EQ(now.pointerShownUntil, 0u);
  Mouse(2);
  EXPECT_EQ(pc::Display().pointerShownUntil, now.changes + 1);
  Mouse(2);
  Mouse(1);
  EXPECT_EQ(pc::Display().pointerShownUntil, now.changes + 1) << "hidden twice, shown once";
}

// A host converts again only the rows counted after the picture it showed: every write that
// changes a row must count it, and a screen copied over its like counts none.
TEST_F(PcTest, VideoMemoryCountsTheRowsItsWritesChange) {
  std::vector<uint8_t> screen(pc::kVideoBytes, 0);
  const struct {
    const char* what;
    void (*write)(std::vector<uint8_t>& screen);
    int first, last;  // the rows counted, -1 for none
  } cases[] = {
      {"mode set",
       [](std::vector<uint8_t>&) {
         pc::Regs r;
         r.ax = 0x0013;
         pc::VideoInterrupt(r);
       },
       0, 199},
      {"the same screen again",
       [](std::vector<uint8_t>& s) { pc::WriteVideoMemory(0, s.data(), pc::kVideoBytes); }, -1, -1},
      {"a ball's pixels on rows 10 and 11",
       [](std::vector<uint8_t>& s) {
         s[10 * 320 + 5] = s[11 * 320 + 300] = 4;
         pc::WriteVideoMemory(0, s.data(), pc::kVideoBytes);
       },
       10, 11},
      {"a pixel at the end of row 199",
       [](std::vector<uint8_t>&) {
         const uint8_t c = 9;
         pc::WriteVideoMemory(63999, &c, 1);
       },
       199, 199},
      {"a stretch across rows 3 to 5",
       [](std::vector<uint8_t>&) {
         const std::vector<uint8_t> line(700, 2);
         pc::WriteVideoMemory(3 * 320 + 100, line.data(), 700);
       },
       3, 5},
      {"video memory taken", [](std::vector<uint8_t>&) { pc::VideoMemory(); }, 0, 199},
  };
  for (const auto& c : cases) {
    const uint64_t before = pc::Display().changes;
    c.write(screen);
    const pc::DisplayView view = pc::Display();
    EXPECT_EQ(view.changes != before, c.first >= 0) << c.what;
    for (int y = 0; y < pc::kScreenHeight; ++y) {
      const bool counted = y >= c.first && y <= c.last;
      EXPECT_EQ(view.rowChanges[y] > before, counted) << c.what << ", row " << y;
      if (counted) {
        EXPECT_EQ(view.rowChanges[y], view.changes) << c.what << ", row " << y;
      }
    }
  }
  EXPECT_EQ(pc::State().vram[63999], 9);
  EXPECT_EQ(pc::State().vram[3 * 320 + 799], 2);

  const uint8_t byte = 0;
  EXPECT_THROW(pc::WriteVideoMemory(64000, &byte, 1), pc::Fault) << "past the end";
  EXPECT_THROW(pc::WriteVideoMemory(63000, screen.data(), 1001), pc::Fault);

  const uint64_t changes = pc::Display().changes;
  pc::Boot();
  for (int y = 0; y < pc::kScreenHeight; ++y) {
    EXPECT_GT(pc::Display().rowChanges[y], changes) << "a new machine's rows are all new";
  }
}

}  // namespace
