// Finding the contract without running git: the work tree's root is the nearest directory,
// from the current one upwards, that holds a ".git" (a directory, or a file in a linked work
// tree or a submodule). There, in this order:
// 1. .ccommit.toml;
// 2. commitlint's configuration, in commitlint's own search order: the "commitlint" key of
//    package.json, .commitlintrc, .commitlintrc.json, .commitlintrc.yaml, .commitlintrc.yml,
//    then its JavaScript and TypeScript forms, which cannot be read without Node: the first of
//    them found gives @commitlint/config-conventional's rules and a note that says so;
// then the per-user $XDG_CONFIG_HOME/ccommit/config.toml (~/.config/ccommit/config.toml
// without it), and the default contract without any file. A team's files come before the
// user's own, so that the questions and the checker agree with the team's linter.
// The work tree's files are not read through a symbolic link (they come with a cloned
// repository and must not make ccommit read another file); the user's file may be one.
#ifndef CCOMMIT_CONTRACT_FIND_H_
#define CCOMMIT_CONTRACT_FIND_H_

#include <string>

#include "base/error.h"
#include "contract/contract.h"

struct ConfigPlaces {
  std::string start;            // the directory to walk up from, absolute
  std::string xdg_config_home;  // $XDG_CONFIG_HOME, or empty
  std::string home;             // $HOME, or empty
};

// The places of this process: its current directory and its environment.
Expected<ConfigPlaces> PlacesOfThisProcess();

// The contract that applies at places, or the failure of the file that describes it. When
// given, *invalid tells a file that was read but describes no contract (its text is wrong)
// from one that could not be read (a failure of the system, not of the file's text).
Expected<Contract> FindContract(const ConfigPlaces& places, bool* invalid = nullptr);

#endif  // CCOMMIT_CONTRACT_FIND_H_
