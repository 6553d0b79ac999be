// Files the programs write on the host beside what the game writes: every one as the file
// service writes the game's own, whole or not at all under a hidden temporary name beside it,
// and never through a symbolic link: a link in the file's place is refused (ELOOP), as is a
// device, a FIFO or a folder (EINVAL), and the rename replaces the name, never what a link names.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace host {

// Called by every program for a file it writes whole (exports, imports, pictures, a replay's
// records): bytes in path's place. 0, or the errno.
int ReplaceFile(const std::string& path, std::string_view bytes, mode_t mode = 0644);

// Called for files that are numbered rather than replaced (screenshots): bytes as a new file at
// path, complete when it appears. EEXIST when anything, a link too, has that name already.
int CreateFile(const std::string& path, std::string_view bytes, mode_t mode = 0644);

// Called by the recorder: an empty file of its own in path's place at once, to be written on
// (what is written of it so far is complete at every moment, and a second writer to the same
// name replaces it, never writes into it). The descriptor, the caller's to close; -1 with errno.
int PublishFile(const std::string& path, mode_t mode = 0644);

// Called before a run whose output is written at its end, so that a place no write may take is
// refused before the run: ELOOP for a link in path's place, EINVAL for a device, a FIFO or a
// folder, else 0 (the write may still fail for another reason when it comes).
int PlaceRefused(const std::string& path);

// Called before a program writes a stream that its user named (a trace, what the console said,
// a clip, a dump of video memory), which is written as it goes rather than replaced: ELOOP when a
// symbolic link in path's place leads to a file, to a folder or nowhere, so that no file is ever
// written through one; a link to a terminal, a pipe or a device (/dev/stdout) takes the bytes
// without any file being written, and is no refusal. Else 0.
int StreamRefused(const std::string& path);

// Why a write failed, for the person who asked for it.
std::string WriteProblem(int error);

// Called by the hosts before a program writes in folder: the hidden new versions that killed
// programs left there (".records.dat.XXXXXX" and ".NAME.rec.XXXXXX", regular files of this
// user) are removed, the records' only while no other program holds the folder's lock, a
// session's only when a minute old, so that none is taken from a program writing it now.
void RemoveLeftovers(const std::string& folder);

}  // namespace host
