/*
 * Resolves a command name by walking a colon-separated list from left to right, joining each entry
 * with the name, cleaning the result as text and asking the file system whether it may be
 * executed. The first executable candidate ends the search: an absolute one is returned, while a
 * relative one is an error even if a later entry holds an absolute match. Cleaning comes before
 * the check, so the path tested is the path returned.
 */
#include "base/look_path.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

std::string CleanPath(std::string_view path) {
  const bool rooted = !path.empty() && path.front() == '/';
  std::vector<std::string_view> kept;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view element = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (element.empty() || element == ".") continue;
    if (element == "..") {
      // Only a real name can be cancelled: in "../../a/../git" the last ".." removes "a", but the
      // second one stays because the element before it is itself "..".
      if (!kept.empty() && kept.back() != "..") {
        kept.pop_back();
      } else if (!rooted) {
        kept.push_back(element);  // cannot be resolved: stays
      }                           // "/.." is "/"
      continue;
    }
    kept.push_back(element);
  }
  std::string cleaned = rooted ? "/" : "";
  for (size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) cleaned += '/';
    cleaned.append(kept[i]);
  }
  return cleaned.empty() ? "." : cleaned;
}

namespace {

bool IsExecutableFile(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
  // AT_EACCESS checks the effective user and group, where plain access would use the real ones.
  if (faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) == 0) return true;
  // When the check itself fails with one of these errors, any execute bit is enough.
  if (errno == ENOSYS || errno == EPERM) return (info.st_mode & 0111) != 0;
  return false;
}

}  // namespace

bool PathExists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

Expected<std::string> LookPath(std::string_view name, const char* path_value) {
  const std::string prefix = "exec: \"" + std::string(name) + "\": ";
  std::string_view entries = path_value == nullptr ? "" : path_value;
  while (!entries.empty()) {
    const size_t colon = entries.find(':');
    std::string_view entry = entries.substr(0, colon);
    if (entry.empty()) entry = ".";
    std::string candidate = CleanPath(std::string(entry) + "/" + std::string(name));
    if (IsExecutableFile(candidate)) {
      if (candidate.front() != '/') {
        return Error::Failure(prefix + "cannot run executable found relative to current directory");
      }
      return candidate;
    }
    if (colon == std::string_view::npos) break;
    entries.remove_prefix(colon + 1);
    // A trailing ':' leaves one more, empty entry.
    if (entries.empty()) entries = ".";
  }
  return Error::Failure(prefix + "executable file not found in $PATH");
}
