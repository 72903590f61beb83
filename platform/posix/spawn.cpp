/*
 * Starts helper programs found in $PATH and collects their exit status. SpawnProgram prepares the
 * child's streams, signals and, if asked, a UTF-8 environment, and hands back its process id. That
 * id then belongs to one of WaitForProgram and ReapInBackground, not both, because the system may
 * reuse it once the child has been waited for.
 */
#include "platform/posix/spawn.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace plat::posix {

// The first match in $PATH order wins. "/usr/bin:/bin" is cut at the colon into two folders; the
// last has no colon after it, which ends the search with an empty string.
std::string FindInPath(const char* program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr || program == nullptr || program[0] == 0) return std::string();
  const std::string list = path;
  size_t start = 0;
  for (;;) {
    const size_t end = list.find(':', start);
    std::string folder = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Only absolute folders: an empty or relative entry would mean the current folder.
    if (!folder.empty() && folder[0] == '/') {
      const std::string candidate = folder + "/" + program;
      struct stat info;
      // A folder can pass the X_OK test too, so the regular-file test is needed beside it.
      if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0)
        return candidate;
    }
    if (end == std::string::npos) return std::string();
    start = end + 1;
  }
}

namespace {

// The value of the entry NAME=..., empty when there is none.
std::string ValueOf(const std::vector<std::string>& env, const std::string& name) {
  for (const std::string& entry : env) {
    // The '=' test keeps LANG from matching LANGUAGE=..., and the size test makes sure there is a
    // character to look at.
    if (entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 && entry[name.size()] == '=')
      return entry.substr(name.size() + 1);
  }
  return std::string();
}

// Case, '-' and '_' are ignored, so en_US.UTF-8 and de_DE.utf8 both count.
bool NamesUtf8(const std::string& locale) {
  std::string folded;
  for (const char c : locale) {
    if (c != '-' && c != '_') folded += static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
  }
  return folded.find("utf8") != std::string::npos;
}

}  // namespace

std::vector<std::string> Utf8TextEnvironment(const std::vector<std::string>& env) {
  const std::string all = ValueOf(env, "LC_ALL");
  const std::string ctype = ValueOf(env, "LC_CTYPE");
  // The order in which the C library looks for the character type; an empty value counts as unset.
  const std::string effective = !all.empty() ? all : !ctype.empty() ? ctype : ValueOf(env, "LANG");
  if (NamesUtf8(effective)) return env;
  std::vector<std::string> out;
  for (const std::string& entry : env) {
    const bool locale_entry = entry.compare(0, 3, "LC_") == 0 || entry.compare(0, 5, "LANG=") == 0;
    // LC_ALL overrode every category: without it they all follow LANG.
    if (!all.empty() ? locale_entry : entry.compare(0, 9, "LC_CTYPE=") == 0) continue;
    out.push_back(entry);
  }
  // With LC_ALL=de_DE and LANG=C the child gets LANG=de_DE and LC_CTYPE=C.UTF-8. The other LC_
  // entries were dropped because LC_ALL had hidden them and they would now take effect.
  if (!all.empty()) out.push_back("LANG=" + all);
  out.push_back("LC_CTYPE=C.UTF-8");
  return out;
}

int SpawnProgram(const std::vector<std::string>& arguments, int output_fd, pid_t* child, bool utf8_text) {
  if (arguments.empty()) return EINVAL;
  // The program is looked up here rather than by posix_spawnp, which would also
  // try the current folder for an empty entry of $PATH.
  const std::string program = FindInPath(arguments[0].c_str());
  if (program.empty()) return ENOENT;
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  // The pointers borrow from arguments, which outlives the spawn call.
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return ENOMEM;
  posix_spawnattr_t attributes;
  if (posix_spawnattr_init(&attributes) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return ENOMEM;
  }
  // Each step runs only if those before it succeeded, so error keeps the first failure and one
  // clean-up below serves every outcome.
  int error = posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (error == 0) error = posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  if (error == 0 && output_fd >= 0) error = posix_spawn_file_actions_adddup2(&actions, output_fd, 1);
  // The child starts with no signal blocked and the default handlers.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  if (error == 0) error = posix_spawnattr_setsigmask(&attributes, &none);
  if (error == 0) error = posix_spawnattr_setsigdefault(&attributes, &all);
  // Without these flags the mask and the default handlers set above would be ignored.
  if (error == 0) error = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  std::vector<std::string> own_env;
  std::vector<char*> child_env;
  char** envp = environ;
  if (utf8_text) {
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) own_env.emplace_back(*entry);
    own_env = Utf8TextEnvironment(own_env);
    // Taken only once own_env is complete; changing it before the spawn could leave these pointers
    // dangling.
    for (std::string& entry : own_env) child_env.push_back(entry.data());
    child_env.push_back(nullptr);
    envp = child_env.data();
  }
  pid_t pid = -1;
  if (error == 0) error = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), envp);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return error;
  *child = pid;
  return 0;
}

int WaitForProgram(pid_t child) {
  int status = 0;
  pid_t waited;
  do {
    waited = waitpid(child, &status, 0);
  } while (waited < 0 && errno == EINTR);
  // An exit status lies between 0 and 255, so -1 cannot be mistaken for one.
  if (waited != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

namespace {

// The process id travels in the pointer value itself, so no memory has to outlive
// ReapInBackground.
void* Reap(void* argument) {
  WaitForProgram(static_cast<pid_t>(reinterpret_cast<intptr_t>(argument)));
  return nullptr;
}

}  // namespace

void ReapInBackground(pid_t child) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return;
  // Detached because nobody joins the thread; its resources are freed when it ends.
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  pthread_attr_setstacksize(&attributes, 64 * 1024);
  pthread_t thread;
  // Without a thread the child stays a zombie until the program ends, which
  // costs nothing but a process-table entry.
  pthread_create(&thread, &attributes, Reap, reinterpret_cast<void*>(static_cast<intptr_t>(child)));
  pthread_attr_destroy(&attributes);
}

}  // namespace plat::posix
