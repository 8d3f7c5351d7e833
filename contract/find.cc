/*
 * Looks for the configuration file that applies and turns it into a Contract. FindContract walks
 * up to the work tree's root, tries the files there, then the user's file, and falls back to the
 * default. Each step answers in one of three ways: an error ends the search, an empty optional
 * passes it on, and a contract is returned at once with its source set. A file that exists but
 * fails is therefore never hidden by a later one.
 */
#include "contract/find.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/look_path.h"
#include "base/paths.h"
#include "base/safe_file.h"
#include "contract/read.h"
#include "contract/tree.h"

namespace {

struct CommitlintPlace {
  std::string_view name;
  CommitlintForm form;
};

// Tried from top to bottom, and the first that yields a contract wins, so the order of the rows is
// the precedence.
constexpr CommitlintPlace kCommitlintData[] = {
    {"package.json", CommitlintForm::kPackageJson},
    {".commitlintrc", CommitlintForm::kJsonOrYaml},
    {".commitlintrc.json", CommitlintForm::kJson},
    {".commitlintrc.yaml", CommitlintForm::kYaml},
    {".commitlintrc.yml", CommitlintForm::kYaml},
};

constexpr std::string_view kCommitlintCode[] = {
    ".commitlintrc.js",    ".commitlintrc.cjs",    ".commitlintrc.mjs",
    "commitlint.config.js", "commitlint.config.cjs", "commitlint.config.mjs",
    ".commitlintrc.ts",    ".commitlintrc.cts",    "commitlint.config.ts",
    "commitlint.config.cts",
};

// The directory above path ("/" above "/a", "/" above "/").
std::string Parent(const std::string& path) {
  // A path without a slash also gives "/", so repeated calls end at the root: "/a/b", "/a", "/".
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return "/";
  return path.substr(0, slash);
}

// Adds a slash only where dir lacks one: "/" and ".git" give "/.git", not "//.git".
std::string Join(const std::string& dir, std::string_view name) {
  return (dir.empty() || dir.back() != '/' ? dir + "/" : dir) + std::string(name);
}

// Trailing slashes go first; otherwise the parent of "/a/" would be "/a", the same directory
// again.
std::optional<std::string> WorkTreeRoot(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  for (;;) {
    if (PathExists(Join(dir, ".git"))) return dir;
    // Tested after the look for .git, so "/" itself can be a work tree's root.
    if (dir == "/" || dir.empty()) return std::nullopt;
    dir = Parent(dir);
  }
}

// The file's text, or nothing; a file over the cap is refused ("read <path>: file too
// large"). A package.json may be bigger (it is the project's, not only the configuration's):
// its reader refuses a big one only when it holds the "commitlint" key.
constexpr size_t kMaxPackageJsonBytes = 16 * kMaxFileBytes;

Expected<std::optional<std::string>> Read(const std::string& path, Links links,
                                          size_t max_size = kMaxFileBytes) {
  return ReadFileIfAny(path, max_size, links);
}

Expected<std::optional<Contract>> FromToml(const std::string& path, Links links, bool& invalid) {
  Expected<std::optional<std::string>> text = Read(path, links);
  if (!text.ok()) return text.error();
  if (!text.value()) return std::optional<Contract>();
  Expected<Contract> contract = ReadCcommitToml(path, *text.value());
  // Set only once the text has been read, so a failed read leaves it false as FindContract set it.
  invalid = !contract.ok();
  if (!contract.ok()) return contract.error();
  contract.value().source = path;
  return std::optional<Contract>(std::move(contract.value()));
}

Expected<std::optional<Contract>> FromCommitlint(const std::string& root, bool& invalid) {
  for (const CommitlintPlace& place : kCommitlintData) {
    const std::string path = Join(root, place.name);
    const bool package = place.form == CommitlintForm::kPackageJson;
    Expected<std::optional<std::string>> text =
        Read(path, Links::kRefuse, package ? kMaxPackageJsonBytes : kMaxFileBytes);
    if (!text.ok()) return text.error();
    if (!text.value()) continue;
    Expected<std::optional<Contract>> contract = ReadCommitlint(path, *text.value(), place.form);
    invalid = !contract.ok();
    // A contract or an error ends the search. Success without a contract, as for a package.json
    // without the "commitlint" key, goes on to the next place.
    if (!contract.ok() || contract.value()) {
      if (contract.ok()) contract.value()->source = path;
      return contract;
    }
  }
  // Reached only when no data file gave a contract. These files are tested for existence and never
  // opened.
  for (const std::string_view name : kCommitlintCode) {
    const std::string path = Join(root, name);
    if (!PathExists(path)) continue;
    Contract contract = ConfigConventional();
    // Put at the front, so the reason for the substitute rules comes before any notes that came
    // with them.
    contract.notes.insert(contract.notes.begin(),
                          std::string(name) + " cannot be honoured: it needs Node to evaluate; "
                          "used the rules of @commitlint/config-conventional instead");
    contract.source = path;
    return std::optional<Contract>(std::move(contract));
  }
  return std::optional<Contract>();
}

}  // namespace

// An unset variable leaves its field empty, which FindContract treats the same as one set to
// nothing.
Expected<ConfigPlaces> PlacesOfThisProcess() {
  Expected<std::string> here = CurrentDirectory();
  if (!here.ok()) return here.error();
  ConfigPlaces places;
  places.start = std::move(here.value());
  if (const char* value = std::getenv("XDG_CONFIG_HOME")) places.xdg_config_home = value;
  if (const char* value = std::getenv("HOME")) places.home = value;
  return places;
}

Expected<Contract> FindContract(const ConfigPlaces& places, bool* invalid) {
  bool unused = false;
  // Lets the helpers write to a reference whether or not the caller passed a pointer. The reset
  // below clears a value left from an earlier call.
  bool& text_wrong = invalid != nullptr ? *invalid : unused;
  text_wrong = false;
  if (const std::optional<std::string> root = WorkTreeRoot(places.start)) {
    Expected<std::optional<Contract>> own = FromToml(Join(*root, ".ccommit.toml"), Links::kRefuse, text_wrong);
    if (!own.ok()) return own.error();
    if (own.value()) return std::move(*own.value());
    Expected<std::optional<Contract>> team = FromCommitlint(*root, text_wrong);
    if (!team.ok()) return team.error();
    if (team.value()) return std::move(*team.value());
  }
  // A relative $XDG_CONFIG_HOME is ignored, as the XDG base directories have it.
  std::string config_home;
  if (!places.xdg_config_home.empty() && places.xdg_config_home.front() == '/') {
    config_home = places.xdg_config_home;
  } else if (!places.home.empty()) {
    config_home = Join(places.home, ".config");
  }
  // With neither an absolute $XDG_CONFIG_HOME nor a home there is no user's file to look for.
  if (!config_home.empty()) {
    Expected<std::optional<Contract>> user =
        FromToml(Join(config_home, "ccommit/config.toml"), Links::kFollow, text_wrong);
    if (!user.ok()) return user.error();
    if (user.value()) return std::move(*user.value());
  }
  return DefaultContract();
}
