#include "host/script/verdict.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string_view>

#include "host/script/script_runner.h"
#include "host/session/session_data.h"
#include "host/shared/board.h"
#include "host/shared/bounded_file.h"
#include "host/shared/cp437.h"
#include "host/shared/digest.h"
#include "pc/pc.h"
#include "scores/highscores.h"

namespace host {
namespace {

using Json = nlohmann::ordered_json;

// As large a session as a replay reads: some days of play.
constexpr size_t kLargestSession = 256 << 20;

// SHA-256 of the pieces written one after another.
class Digest {
 public:
  void Add(const void* bytes, size_t n) { sha_.Add(bytes, n); }
  void Add(std::string_view text) { Add(text.data(), text.size()); }
  std::string Hex() { return DigestText(sha_.Digest()); }

 private:
  Sha256 sha_;
};

std::vector<HighScoreEntry> Entries(const std::vector<uint8_t>& bytes) {
  std::vector<HighScoreEntry> entries(bytes.size() / kHighScoreEntrySize);
  for (size_t i = 0; i < entries.size(); ++i) {
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(i * kHighScoreEntrySize),
                kHighScoreEntrySize, entries[i].bytes);
  }
  return entries;
}

std::vector<uint8_t> ReadRecords(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Game {
  int score = 0;
  int lives = 0;
  uint32_t frames = 0;
  bool finished = true;  // it reached the high-score screen
  std::vector<std::string> levels;
  std::optional<std::string> name;  // the name entered in the table, when the score got there
};

// What the trace of the replay tells: a game starts at its frame 1, a level at its "level" line.
struct Tally {
  std::vector<Game> games;
  std::string level;
  bool levelStarted = false;
  uint64_t frames = 0;
  std::vector<uint8_t> recordsBefore;  // records.dat as the current game found it
};
Tally* tally = nullptr;

// The high-score screen put a score that reaches the table where it ranks, the name typed with
// it; nothing when the game ended before it got there.
void Settle(Game& game, const std::vector<uint8_t>& beforeBytes,
            const std::vector<uint8_t>& afterBytes) {
  const std::vector<HighScoreEntry> before = Entries(beforeBytes), after = Entries(afterBytes);
  if (before.size() < 5 || beforeBytes == afterBytes) return;
  if (game.score < EntryScore(before[4])) return;
  size_t p = 0;
  while (p < before.size() && EntryScore(before[p]) > game.score) ++p;
  if (p >= after.size() || EntryScore(after[p]) != game.score) return;
  game.name = Cp437ToUtf8(EntryName(after[p]).View());
}

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  while (!line.empty()) {
    const size_t blank = line.find(' ');
    words.push_back(line.substr(0, blank));
    if (blank == std::string_view::npos) break;
    line.remove_prefix(blank + 1);
  }
  return words;
}

int Number(std::string_view word) {
  int value = 0;
  std::from_chars(word.data(), word.data() + word.size(), value);
  return value;
}

void CountTrace(std::string_view line) {
  Tally& t = *tally;
  if (line.starts_with("level ")) {
    t.level = std::string(line.substr(6));
    t.levelStarted = true;
    return;
  }
  // "F T X Y XS YS H V B HT L S P": the frame of this game, lives and score.
  const std::vector<std::string_view> words = Words(line);
  if (words.size() < 12) return;
  if (Number(words[0]) == 1) {
    std::vector<uint8_t> now = ReadRecords(host::kRecordsName);
    if (!t.games.empty()) Settle(t.games.back(), t.recordsBefore, now);
    t.recordsBefore = std::move(now);
    t.games.emplace_back();
  }
  if (t.games.empty()) return;
  Game& game = t.games.back();
  if (t.levelStarted) game.levels.push_back(t.level);
  t.levelStarted = false;
  ++game.frames;
  ++t.frames;
  game.lives = Number(words[10]);
  game.score = Number(words[11]);
}

// The machine as the replay left it: clock, display and the high scores.
std::string StateDigest(const std::vector<uint8_t>& records) {
  Digest digest;
  const uint64_t clock = pc::Clock();
  uint8_t le[8];
  for (int i = 0; i < 8; ++i) le[i] = static_cast<uint8_t>(clock >> (8 * i));
  digest.Add(le, sizeof le);
  const pc::DisplayView view = pc::Display();
  digest.Add(&view.mode, 1);
  digest.Add(view.vram, pc::kVideoBytes);
  digest.Add(view.dac, pc::kDacBytes);
  digest.Add(view.text, sizeof(pc::TextRow) * pc::kTextRows);
  digest.Add(records.data(), records.size());
  return digest.Hex();
}

// The last line of what the run said about itself.
std::string LastLine(const std::string& text) {
  std::string_view rest = text;
  while (rest.ends_with('\n')) rest.remove_suffix(1);
  const size_t start = rest.rfind('\n');
  return std::string(start == std::string_view::npos ? rest : rest.substr(start + 1));
}

// Texts from the session (its program, its file names) are any bytes: what is no UTF-8 is
// written as U+FFFD, so that the verdict is always one JSON object.
void Say(const Json& verdict, std::ostream& out) {
  out << verdict.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
}

int Refuse(Json& verdict, int status, const std::string& reason, std::ostream& out) {
  verdict["verdict"] = status == kDamaged ? "damaged" : "refused";
  verdict["reason"] = reason;
  Say(verdict, out);
  return status;
}

}  // namespace

int VerifySession(const std::string& path, const std::vector<std::string>& folders,
                  uint64_t timeLimitMs, void (*program)(), std::ostream& out) {
  Json verdict;
  verdict["verdict"] = "";
  verdict["verifier"] = TROMPELINO_VERSION;
  std::string bytes, problem;
  if (ReadBoundedFile(path, kLargestSession, bytes, problem) != FileRead::Done) {
    return Refuse(verdict, kDamaged, problem, out);
  }
  Digest whole;
  whole.Add(bytes);
  verdict["session"] = {{"sha256", whole.Hex()}, {"bytes", bytes.size()}};
  Session session;
  SessionError error;
  if (!ParseSession(bytes, session, error)) {
    return Refuse(verdict, kDamaged, "line " + std::to_string(error.line) + ": " + error.message,
                  out);
  }
  bytes = {};
  const SessionHeader& header = session.header;
  const SessionEvent& end = session.events.back();
  verdict["program"] = header.program;
  verdict["levelset"] = LevelSet(header);
  verdict["levels"] = DigestOf(header, "fases.txt");
  // "end exit 0", "end closed": how it ended when it was recorded.
  verdict["recorded_end"] = {{"how", EndText(end)}, {"at_ms", end.at.us / 1000}};
  if (header.program != TROMPELINO_VERSION) {
    return Refuse(verdict, kNotVerified,
                  "recorded by version " + header.program + ", not " TROMPELINO_VERSION, out);
  }
  // Only the files the game reads must be the same: the player's folder may hold others.
  std::vector<std::string> differ;
  try {
    const SessionHeader here = DescribeData(folders, header.heapLimit, header.mouseDriver);
    for (const std::string_view name : BoardFiles()) {
      if (DigestOf(here, name) != DigestOf(header, name)) differ.emplace_back(name);
    }
  } catch (const std::runtime_error& e) {
    return Refuse(verdict, kNotVerified, e.what(), out);
  }
  if (!differ.empty()) {
    verdict["differing_files"] = differ;
    std::string names;
    for (const std::string& name : differ) names += (names.empty() ? "" : ", ") + name;
    return Refuse(verdict, kNotVerified, "recorded on other data: " + names, out);
  }

  RunOptions options;
  options.heapLimit = header.heapLimit;
  options.noMouse = !header.mouseDriver;
  options.replay = &session;
  options.timeLimitMs = timeLimitMs != 0 ? timeLimitMs : end.at.us / 1000 + 1;
  Tally counted;
  counted.recordsBefore = session.records.bytes;
  tally = &counted;
  options.traceSink = CountTrace;
  std::ostringstream said, complaints;
  int status = kScriptFailed;
  std::vector<uint8_t> records;
  {
    const ReplayFolder folder(session, folders);
    status = RunScript({}, path, options, program, said, complaints);
    records = ReadRecords(folder.Path() / kRecordsName);
  }
  tally = nullptr;
  if (!counted.games.empty()) {
    // A program that exits does so from the menu, after its games; a run stopped halfway may
    // have stopped inside its last game, which then counts only when its name is in the table.
    Game& last = counted.games.back();
    Settle(last, counted.recordsBefore, records);
    last.finished = end.reason == EndReason::Exit || last.name.has_value();
  }

  Json games = Json::array();
  for (const Game& g : counted.games) {
    Json game = {{"score", g.score},
                 {"levels", g.levels},
                 {"lives", g.lives},
                 {"frames", g.frames},
                 {"finished", g.finished}};
    game["name"] = g.name ? Json(*g.name) : Json(nullptr);
    games.push_back(std::move(game));
  }
  verdict["games"] = std::move(games);
  verdict["frames"] = counted.frames;
  verdict["machine_ms"] = pc::Clock() / 1000;
  verdict["ended"] = LastLine(said.str());
  verdict["state"] = StateDigest(records);
  if (status != kScriptDone) {
    std::string why = LastLine(complaints.str());
    if (const size_t colon = why.find(": "); why.starts_with(path) && colon != std::string::npos) {
      why.erase(0, colon + 2);
    }
    return Refuse(verdict, kNotVerified, why.empty() ? "the replay did not reach its end" : why,
                  out);
  }
  // Replayed exactly, a fault is still a run the program never meant: no score comes of it.
  if (end.reason == EndReason::Fault) {
    return Refuse(verdict, kNotVerified, "the program faulted, as it did when it was recorded",
                  out);
  }
  verdict["verdict"] = "verified";
  Say(verdict, out);
  return kVerified;
}

}  // namespace host
