// Reading a contract from a configuration file's text. Each reader gives the whole contract or
// one failure line "<file>:<line>:<column>: <problem>", never part of one. A file runs nothing
// and names no other file that would be read: it only describes rules. Files over
// kMaxFileBytes (tree.h) and nesting deeper than kMaxDepth are refused; a key that means
// nothing is a failure, so that a typo does not silently do nothing.
#ifndef CCOMMIT_CONTRACT_READ_H_
#define CCOMMIT_CONTRACT_READ_H_

#include <optional>
#include <string_view>

#include "base/error.h"
#include "contract/contract.h"

// .ccommit.toml, in the work tree or the per-user configuration directory:
//
//   language = "en"                 # "zh" (the default) or "en"
//   default_exemptions = true       # release, merge, revert and fixup messages pass
//
//   [[types]]                       # in the order of their numbers; the default eight if none
//   keyword = "feat"
//   description = "A new feature"
//
//   [scopes]
//   list = ["api", "ui"]            # offered by number
//   other = false                   # whether other text is accepted (default true)
//   required = true                 # whether a scope must be given (default true)
//
//   [limits]                        # in display columns; a wide character counts 2
//   header = 72
//   body_line = 100
//
//   [footer]
//   closes_prefix = "Closes "       # default "Closes fix "
//
//   [breaking]
//   bang = true                     # a breaking change also puts "!" in the header
//
//   [rules]                         # commitlint's rules, in commitlint's form
//   subject-full-stop = [2, "never", "."]
//
// The rules that follow from the tables above (type-enum, scope-enum, scope-empty,
// header-max-length, body-max-line-length) are set by them and cannot be set in [rules].
Expected<Contract> ReadCcommitToml(std::string_view file, std::string_view text);

// The data forms of a commitlint configuration; the file names say which.
enum class CommitlintForm {
  kJson,          // .commitlintrc.json
  kYaml,          // .commitlintrc.yaml, .commitlintrc.yml
  kJsonOrYaml,    // .commitlintrc: JSON when it starts with "{", YAML otherwise
  kPackageJson,   // the "commitlint" key of package.json
};

// A commitlint configuration: its rules, and the questions' half of the contract that follows
// from them. Nothing when a package.json has no "commitlint" key, and then also when it is
// not valid JSON or too big: that is the project's business, not the configuration's. Only the rules ccommit
// honours are taken; each one it cannot honour, and each other setting that cannot be
// (ignores, plugins, an extends other than @commitlint/config-conventional, ...), gives a note.
Expected<std::optional<Contract>> ReadCommitlint(std::string_view file, std::string_view text,
                                                 CommitlintForm form);

// The contract of @commitlint/config-conventional alone (extends with no rules of its own).
Contract ConfigConventional();

#endif  // CCOMMIT_CONTRACT_READ_H_
