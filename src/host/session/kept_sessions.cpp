/*
 * Names, keeps, prunes and lists the session files of a player's folder. The file name itself
 * carries the state: its stamp gives date and order, and the "-high-score" mark exempts it from
 * pruning, so ReadName has to accept whatever NewSessionPath and KeepSession produce. A run first
 * takes a free name from NewSessionPath; once its file is complete, KeepSession reads it back,
 * removes, renames or leaves it, and lets DropOldest thin the folder. ListSessions goes through
 * the same names with KeptIn. Files with other names are neither listed nor pruned.
 */
#include "host/session/kept_sessions.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <vector>

#include "host/disk/file_writes.h"
#include "host/session/session_data.h"
#include "host/shared/bounded_file.h"
#include "host/shared/printable.h"
#include "pc/pc.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// As the replay reads them: some days of play.
constexpr size_t kLargestSession = 256 << 20;
constexpr std::string_view kHighScoreMark = "-high-score";
constexpr std::string_view kEnding = ".rec";

// A name NewSessionPath gave, or KeepSession after it: "YYYY-MM-DD-HHMMSS", "-N" when that was
// taken, "-high-score" for a high score's, ".rec".
struct KeptName {
  std::string date;  // "YYYY-MM-DD HH:MM:SS"
  bool highScore = false;
};

bool Digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<KeptName> ReadName(std::string_view name) {
  if (name.size() < 17 + kEnding.size() || !name.ends_with(kEnding)) return std::nullopt;
  name.remove_suffix(kEnding.size());
  KeptName kept;
  // The mark comes off before "-N" is looked at, because KeepSession appends it after the number,
  // as in "-2-high-score".
  if (name.ends_with(kHighScoreMark)) {
    kept.highScore = true;
    name.remove_suffix(kHighScoreMark.size());
  }
  const std::string_view stamp = name.substr(0, 17);
  std::string_view rest = name.substr(17);
  // The stamp has fixed places: dashes at 4, 7 and 10, six digits of time from 11 on. Only this
  // shape is checked, not whether a month or an hour is in range.
  if (!Digits(stamp.substr(0, 4)) || stamp[4] != '-' || !Digits(stamp.substr(5, 2)) ||
      stamp[7] != '-' || !Digits(stamp.substr(8, 2)) || stamp[10] != '-' ||
      !Digits(stamp.substr(11, 6))) {
    return std::nullopt;
  }
  // A bare "-" is refused here, since Digits is false for empty text.
  if (!rest.empty() && (rest[0] != '-' || !Digits(rest.substr(1)))) return std::nullopt;
  kept.date = std::string(stamp.substr(0, 10)) + ' ' + std::string(stamp.substr(11, 2)) + ':' +
              std::string(stamp.substr(13, 2)) + ':' + std::string(stamp.substr(15, 2));
  return kept;
}

// The sessions folder of folder, when it is a folder of its own (not a link to one elsewhere).
fs::path SessionsFolder(const std::string& folder) {
  return fs::path(folder) / kSessionsFolder;
}

struct Kept {
  fs::path path;
  KeptName name;
};

// The folder's sessions by their names, oldest first.
std::vector<Kept> KeptIn(const fs::path& sessions) {
  std::vector<Kept> kept;
  std::error_code error;
  // With error passed in, a missing or unreadable folder gives an empty list instead of an
  // exception.
  for (const fs::directory_entry& entry : fs::directory_iterator(sessions, error)) {
    // is_regular_file follows links, so a link to a regular file has to be excluded by the second
    // test.
    if (!entry.is_regular_file(error) || entry.is_symlink(error)) continue;
    if (std::optional<KeptName> name = ReadName(entry.path().filename().string())) {
      kept.push_back({entry.path(), *name});
    }
  }
  std::sort(kept.begin(), kept.end(),
            [](const Kept& a, const Kept& b) { return a.path.filename() < b.path.filename(); });
  return kept;
}

// True only when the file was read whole and parsed; session then holds at least one event, the
// last of them its end.
bool ReadKept(const fs::path& path, Session& session) {
  std::string text, problem;
  SessionError error;
  return ReadBoundedFile(path.string(), kLargestSession, text, problem) == FileRead::Done &&
         ParseSession(text, session, error);
}

// Whether the table as the run left it is not the one the run found.
bool TableChanged(const RecordsStart& found, const RecordsStart& now) {
  if (!found.opened) return false;  // the run never looked at it, so no game ended in it
  // The run found no readable table, so one that can be opened now was made since.
  if (!found.readable) return now.opened;
  // A table that has gone since counts as changed too.
  return !now.opened || now.bytes != found.bytes;
}

void DropOldest(const fs::path& sessions) {
  std::vector<Kept> plain = KeptIn(sessions);
  std::erase_if(plain, [](const Kept& k) { return k.name.highScore; });
  if (plain.size() <= kKeptSessions) return;
  std::error_code error;
  // Adding to i instead of subtracting from size() keeps the unsigned arithmetic from wrapping.
  // With 12 plain sessions and 10 kept, i takes 0 and 1, the two oldest. A file that cannot be
  // removed is passed over.
  for (size_t i = 0; i + kKeptSessions < plain.size(); ++i) fs::remove(plain[i].path, error);
}

std::string Scores(const SessionOutcome& outcome) {
  if (outcome.scores.empty()) return "-";
  std::string text;
  for (const int32_t score : outcome.scores) {
    if (!text.empty()) text += ',';
    text += std::to_string(score);
  }
  return text;
}

// Longer text is returned whole, so a long list of scores pushes its line's later columns right
// rather than losing digits.
std::string Padded(std::string text, size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

}  // namespace

std::string NewSessionPath(const std::string& folder, std::time_t when) {
  const fs::path sessions = SessionsFolder(folder);
  // A folder that exists already is the usual case, but EEXIST also comes for a file or a link of
  // that name, which is why lstat looks next.
  if (::mkdir(sessions.c_str(), 0755) != 0 && errno != EEXIST) {
    throw std::runtime_error("cannot make the folder " + sessions.string() + ": " +
                             std::strerror(errno));
  }
  struct stat st {};
  // stat would follow a link and report the folder behind it; lstat reports the link itself.
  if (::lstat(sessions.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    throw std::runtime_error(sessions.string() + (S_ISLNK(st.st_mode)
                                                      ? ": a symbolic link is in its place"
                                                      : ": not a folder"));
  }
  RemoveLeftovers(sessions.string());
  std::tm local{};
  localtime_r(&when, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
  std::error_code error;
  fs::path path = sessions / (std::string(stamp) + std::string(kEnding));
  // The high-score form of the name counts as taken too: otherwise a later run could get the plain
  // name again, and renaming it in KeepSession would replace the earlier high score.
  // symlink_status makes a dangling link count as taken. A second session in one second gets "-2",
  // the next "-3".
  for (int n = 2; fs::exists(fs::symlink_status(path, error)) ||
                  fs::exists(sessions / (path.stem().string() + std::string(kHighScoreMark) +
                                         std::string(kEnding)));
       ++n) {
    path = sessions / (std::string(stamp) + '-' + std::to_string(n) + std::string(kEnding));
  }
  return path.string();
}

RecordsStart RecordsNow() {
  RecordsStart now;
  int handle = -1;
  if (pc::FileOpen(kRecordsName, false, handle) != 0) return now;
  if (!pc::OpenedThroughLink(handle)) {
    now.opened = now.readable = true;
    uint8_t block[4096];
    // got goes back to 0 before each read, so a read that leaves it alone ends the loop;
    // FileRead's own result is not looked at.
    for (uint32_t got = 0;; got = 0) {
      pc::FileRead(handle, block, sizeof block, got);
      if (got == 0) break;
      now.bytes.insert(now.bytes.end(), block, block + got);
    }
  }
  pc::FileClose(handle);
  return now;
}

std::string KeepSession(const std::string& path, const RecordsStart& recordsNow) {
  Session session;
  if (!ReadKept(path, session)) return path;
  // ParseSession never succeeds without a closing event, real or made up for a session cut short,
  // so back() is valid.
  const SessionEvent& end = session.events.back();
  const bool endedWell =
      !session.cutShort &&
      (end.reason == EndReason::Closed || (end.reason == EndReason::Exit && end.exitCode == 0));
  std::error_code error;
  // A run that faulted, was cut short or exited with another code is kept even without a score.
  if (session.outcome.scores.empty() && endedWell) {
    fs::remove(path, error);
    return {};
  }
  fs::path kept = path;
  if (TableChanged(session.records, recordsNow)) {
    kept.replace_filename(kept.stem().string() + std::string(kHighScoreMark) +
                          std::string(kEnding));
    fs::rename(path, kept, error);
    // When the rename fails the session stays under its plain name, and that is the path returned.
    if (error) kept = path;
  }
  // Comes after the rename, so that a new high score is not counted among the plain sessions.
  DropOldest(kept.parent_path());
  return kept.string();
}

void ListSessions(const std::string& folder, std::ostream& out) {
  const fs::path sessions = SessionsFolder(folder);
  const std::vector<Kept> kept = KeptIn(sessions);
  if (kept.empty()) {
    out << "No session is kept in " << Printable(sessions.string()) << ".\n";
    return;
  }
  out << "date                 end        scores            high score  session\n";
  for (const Kept& k : kept) {
    Session session;
    std::string end, scores = "-";
    if (!ReadKept(k.path, session)) {
      // A damaged file still gets its line, with the date from its name and "-" for scores.
      end = "damaged";
    } else {
      end = session.cutShort ? "cut short" : EndText(session.events.back());
      scores = Scores(session.outcome);
      if (!session.header.mod.empty()) {
        scores += " (mod " + fs::path(session.header.mod).filename().string() + ')';
      }
    }
    out << k.name.date << "  " << Padded(end, 9) << "  " << Padded(Printable(scores), 16) << "  "
        << (k.name.highScore ? "yes       " : "no        ") << "  " << Printable(k.path.string())
        << '\n';
  }
  out << "trompelino --replay SESSION plays one back.\n";
}

}  // namespace host
