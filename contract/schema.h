// What the keys of a configuration tree mean, checked one by one, shared by the readers: the
// kinds a value must have, the words that can stand in a header, and commitlint's rule form
// [level, "always" or "never", value]. Every failure is "<line>:<column>: <problem>".
#ifndef CCOMMIT_CONTRACT_SCHEMA_H_
#define CCOMMIT_CONTRACT_SCHEMA_H_

#include <string>
#include <string_view>

#include "base/error.h"
#include "contract/contract.h"
#include "contract/tree.h"

// "<file>:" put in front of a failure of the tree or of the schema.
Error InFile(std::string_view file, const Error& failure);

// The failure for text longer than kMaxFileBytes, at the place the cap is passed.
Error CheckSize(std::string_view text);

// A failure unless node is of kind.
Error ExpectKind(const Node& node, Node::Kind kind);

// The failure for a key that means nothing where it is; where names the place ("at the top",
// "in [scopes]").
Error UnknownKey(const Entry& entry, std::string_view where);

// A string node's text, checked as one line of printable characters (no control character).
Expected<std::string> ReadLineText(const Node& node);

// A string node's text, checked as a word that can stand for a type or a scope in a header:
// not empty, printable, no white space, none of "(", ")", ":" and "!" (nor "," for a scope,
// which commitlint reads as a list).
Expected<std::string> ReadKeyword(const Node& node);
Expected<std::string> ReadScopeWord(const Node& node);

// A boolean node's value.
Expected<bool> ReadBool(const Node& node);

// An integer node's value, from low to high.
Expected<size_t> ReadSize(const Node& node, size_t low, size_t high);

// The commitlint rules that are known but not honoured: a note names each one set above 0.
bool IsUnhonouredCommitlintRule(std::string_view name);

// Reads one rule as commitlint writes it: [0] (off), or [level, when] or [level, when, value],
// level 0, 1 or 2, when "always" or "never". The value is read only for a rule that is on.
Expected<CommitlintRule> ReadRule(const CommitlintRuleInfo& info, const Node& node);

// Reads a table of rules (name: [level, when, value]) into contract.rules; a known commitlint
// rule that cannot be honoured gives a note; a name commitlint does not know is a failure, as
// it is in commitlint. A rule for which refused(name) holds is a failure too, "<name>
// <refusal>": a rule that the file sets another way.
Error ReadRulesTable(const Node& table, Contract& contract,
                     bool (*refused)(std::string_view name), std::string_view refusal);

#endif  // CCOMMIT_CONTRACT_SCHEMA_H_
