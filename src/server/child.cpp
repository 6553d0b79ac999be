#include "server/child.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace server {
namespace {

void Limit(int resource, rlim_t value) {
  const rlimit limit{value, value};
  setrlimit(resource, &limit);
}

// Reads what is there into kept, up to limit bytes; the rest is read and dropped. False at the
// end of the stream.
bool Drain(int fd, std::string& kept, size_t limit) {
  char block[65536];
  const ssize_t n = read(fd, block, sizeof block);
  if (n < 0) return errno == EINTR || errno == EAGAIN;
  if (n == 0) return false;
  const size_t room = limit > kept.size() ? limit - kept.size() : 0;
  kept.append(block, std::min(room, static_cast<size_t>(n)));
  return true;
}

}  // namespace

ChildResult RunChild(const std::string& program, const std::vector<std::string>& args,
                     const std::string& folder, const ChildLimits& limits) {
  ChildResult result;
  // Everything the child needs is made before the fork: after it, only calls that are safe in
  // a child of a threaded process.
  std::vector<std::string> env = {"HOME=" + folder, "TMPDIR=" + folder, "PATH=/usr/bin:/bin",
                                  "LC_ALL=C"};
  std::vector<char*> argv, envp;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  int out[2], err[2];
  if (pipe2(out, O_CLOEXEC) != 0) return result;
  if (pipe2(err, O_CLOEXEC) != 0) {
    close(out[0]);
    close(out[1]);
    return result;
  }
  const int devnull = open("/dev/null", O_RDONLY | O_CLOEXEC);
  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    // The server's own signal handling is not the child's.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    signal(SIGPIPE, SIG_DFL);
    if (chdir(folder.c_str()) != 0) _exit(126);
    if (devnull < 0 || dup2(devnull, 0) < 0 || dup2(out[1], 1) < 0 || dup2(err[1], 2) < 0) {
      _exit(126);
    }
    if (limits.memoryBytes != 0) Limit(RLIMIT_AS, limits.memoryBytes);
    Limit(RLIMIT_CPU, limits.cpuSeconds);
    Limit(RLIMIT_FSIZE, limits.fileBytes);
    Limit(RLIMIT_CORE, 0);
    Limit(RLIMIT_NOFILE, 64);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  if (devnull >= 0) close(devnull);
  if (pid < 0) {
    close(out[0]);
    close(err[0]);
    return result;
  }
  // The group is the child's from its first instruction on, whichever of the two runs first.
  setpgid(pid, pid);

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limits.realSeconds);
  bool outOpen = true, errOpen = true, timedOut = false;
  while (outOpen || errOpen) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timedOut = true;
      break;
    }
    pollfd fds[2] = {{outOpen ? out[0] : -1, POLLIN, 0}, {errOpen ? err[0] : -1, POLLIN, 0}};
    const int ready = poll(fds, 2, static_cast<int>(std::min<int64_t>(left.count(), 1000)));
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    if (outOpen && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      outOpen = Drain(out[0], result.out, limits.outputBytes);
    }
    if (errOpen && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      errOpen = Drain(err[0], result.err, limits.outputBytes);
    }
  }
  close(out[0]);
  close(err[0]);
  // Its output closed; the child may still run. Seen ended but not yet reaped, its group id
  // cannot be anyone else's, so whatever it left running in the group goes with it.
  while (!timedOut) {
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        info.si_pid == pid) {
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) timedOut = true;
    usleep(2000);
  }
  kill(-pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (timedOut) {
    result.how = ChildResult::How::TimedOut;
  } else if (WIFSIGNALED(status)) {
    result.how = ChildResult::How::Signalled;
    result.status = WTERMSIG(status);
  } else {
    result.how = ChildResult::How::Exited;
    result.status = WEXITSTATUS(status);
  }
  return result;
}

}  // namespace server
