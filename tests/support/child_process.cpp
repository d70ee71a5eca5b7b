/*
 * Runs a helper program with a chosen environment, folder and output file, and collects how it
 * ended. Start forks and executes, WaitUntil polls up to a deadline, and Kill ends and reaps a
 * child that is still running; RunToEnd joins the three. A pid must not be used again once its
 * status has been collected.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

extern char** environ;

namespace childproc {

std::vector<std::string> EnvironmentWithout(std::initializer_list<std::string_view> dropped) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry(*e);
    bool keep = true;
    // Compares prefixes of "NAME=value", so "LANG" would also drop "LANGUAGE=..."; include the "="
    // to drop one variable.
    for (std::string_view d : dropped) keep = keep && entry.substr(0, d.size()) != d;
    if (keep) env.emplace_back(entry);
  }
  return env;
}

std::optional<std::string> FindOnPath(std::string_view name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return std::nullopt;
  const std::string_view dirs(path);
  for (size_t at = 0; at <= dirs.size();) {
    const size_t end = std::min(dirs.find(':', at), dirs.size());
    const std::string file = std::string(dirs.substr(at, end - at)) + "/" + std::string(name);
    // An empty entry, as in "a::b", is skipped rather than taken as the current folder.
    if (end > at && access(file.c_str(), X_OK) == 0) return file;
    at = end + 1;
  }
  return std::nullopt;
}

pid_t Start(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& folder,
            const std::string& output, int passFd) {
  // Everything the child needs is made before the fork: after it, only calls safe in a child run.
  std::vector<std::string> a = args, e = env;
  std::vector<char*> argv, envp;
  for (std::string& s : a) argv.push_back(s.data());
  argv.push_back(nullptr);
  for (std::string& s : e) envp.push_back(s.data());
  envp.push_back(nullptr);

  const pid_t pid = fork();
  if (pid == 0) {
    // Opened before chdir, so a relative output path counts from the parent's folder, while a
    // relative program path counts from the new one.
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || chdir(folder.c_str()) != 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0) _exit(126);
    // dup2 onto itself would keep a close-on-exec flag; the descriptor must survive the exec.
    if (passFd == 3) fcntl(3, F_SETFD, 0);
    else if (passFd >= 0 && dup2(passFd, 3) < 0) _exit(126);
    // execve does not search PATH, so args[0] must be a path. Exit code 127 means it failed; 126
    // means the setup before it did.
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  return pid;
}

std::optional<int> WaitUntil(pid_t pid, Clock::time_point deadline) {
  int status = 0;
  pid_t ended = 0;
  // The child is checked before the clock, so one that has already ended is reported even after
  // the deadline.
  while ((ended = waitpid(pid, &status, WNOHANG)) == 0) {
    if (Clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // No such child: as if it had been killed, so no caller takes it for a clean end.
  return ended == pid ? status : SIGKILL;
}

void Kill(pid_t pid) {
  kill(pid, SIGKILL);
  int status = 0;
  // Reaps the child, which would otherwise remain as a zombie.
  waitpid(pid, &status, 0);
}

int RunToEnd(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& folder,
             const std::string& output, Clock::time_point deadline, std::string* problem) {
  const pid_t pid = Start(args, env, folder, output);
  if (pid < 0) {
    *problem = "cannot start " + args.front();
    return -1;
  }
  const std::optional<int> status = WaitUntil(pid, deadline);
  if (!status) {
    Kill(pid);
    *problem = args.front() + " did not end within the time limit and was killed";
    return -1;
  }
  // A child ended by a signal also gives -1, but leaves *problem untouched.
  return WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
}

std::string ReadText(const std::string& path) {
  // A file that cannot be opened reads as an empty string.
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace childproc
