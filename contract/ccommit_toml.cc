// .ccommit.toml: the questions' half of the contract as a team writes it, and the rules that
// follow from it, so that the checker refuses exactly what the questions would not write.
#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include "contract/read.h"
#include "contract/schema.h"
#include "contract/tree.h"
#include "text/width.h"

namespace {

// The rules that the tables set; [rules] may not set them as well.
bool SetByTables(std::string_view name) {
  // The answer does not depend on the file: a name is claimed even when its table is absent or
  // DeriveRules sets no such rule.
  return name == "type-enum" || name == "scope-enum" || name == "scope-empty" ||
         name == "header-max-length" || name == "body-max-line-length";
}

// The widest a header limit can be and still leave room: no limit is wider than this.
constexpr size_t kMaxLimit = 10000;

// Appends to contract.types in the order of the file, which is also the order of the type-enum
// words later. The caller empties the list first, and the first problem ends the reading.
Error ReadTypes(const Node& node, Contract& contract) {
  if (Error failed = ExpectKind(node, Node::Kind::kList)) return failed;
  // An empty list is an error, unlike a missing one, for which Interpret takes the default types.
  if (node.items.empty()) return ProblemAt(node.at, "types lists no type");
  std::set<std::string> seen;
  for (const Node& item : node.items) {
    if (Error failed = ExpectKind(item, Node::Kind::kTable)) return failed;
    // Both keys are collected before either is read, so their order in the table does not matter
    // and an unknown key is reported ahead of a bad value.
    const Node* keyword = nullptr;
    const Node* description = nullptr;
    for (const Entry& entry : item.entries) {
      if (entry.key == "keyword") {
        keyword = &entry.value;
      } else if (entry.key == "description") {
        description = &entry.value;
      } else {
        return UnknownKey(entry, "in [[types]]");
      }
    }
    // There is no keyword node to point at, so the position is that of the whole item; a duplicate
    // below is reported at the keyword itself.
    if (keyword == nullptr) return ProblemAt(item.at, "a type without a keyword");
    ContractType type;
    Expected<std::string> word = ReadKeyword(*keyword);
    if (!word.ok()) return word.error();
    type.keyword = std::move(word.value());
    if (!seen.insert(type.keyword).second) {
      return ProblemAt(keyword->at, "the type " + type.keyword + " is listed twice");
    }
    if (description != nullptr) {
      Expected<std::string> text = ReadLineText(*description);
      if (!text.ok()) return text.error();
      type.description = std::move(text.value());
    }
    contract.types.push_back(std::move(type));
  }
  return Error();
}

// Writes straight into the contract, so a key left out keeps the value that was there before.
Error ReadScopes(const Node& node, Contract& contract) {
  if (Error failed = ExpectKind(node, Node::Kind::kTable)) return failed;
  for (const Entry& entry : node.entries) {
    if (entry.key == "list") {
      if (Error failed = ExpectKind(entry.value, Node::Kind::kList)) return failed;
      std::set<std::string> seen;
      for (const Node& item : entry.value.items) {
        Expected<std::string> word = ReadScopeWord(item);
        if (!word.ok()) return word.error();
        // The set takes a copy, which leaves the word intact for the message and for the move into
        // the list.
        if (!seen.insert(word.value()).second) {
          return ProblemAt(item.at, "the scope " + word.value() + " is listed twice");
        }
        contract.scopes.list.push_back(std::move(word.value()));
      }
    } else if (entry.key == "other" || entry.key == "required") {
      Expected<bool> value = ReadBool(entry.value);
      if (!value.ok()) return value.error();
      (entry.key == "other" ? contract.scopes.other : contract.scopes.required) = value.value();
    } else {
      return UnknownKey(entry, "in [scopes]");
    }
  }
  // Checked after the loop because it combines three keys that may come in any order. Together
  // these settings would leave no scope that could be accepted.
  if (contract.scopes.required && !contract.scopes.other && contract.scopes.list.empty()) {
    return ProblemAt(node.at, "a scope is required, but the list is empty and other text is refused");
  }
  return Error();
}

Error ReadLimits(const Node& node, Contract& contract) {
  if (Error failed = ExpectKind(node, Node::Kind::kTable)) return failed;
  for (const Entry& entry : node.entries) {
    if (entry.key != "header" && entry.key != "body_line") return UnknownKey(entry, "in [limits]");
    // The lower bound is 1 because a stored 0 means no limit to DeriveRules and to the room check
    // in Interpret.
    Expected<size_t> limit = ReadSize(entry.value, 1, kMaxLimit);
    if (!limit.ok()) return limit.error();
    (entry.key == "header" ? contract.limits.header : contract.limits.body_line) = limit.value();
  }
  return Error();
}

// A table of one key.
template <typename Read>
Error ReadSingle(const Node& node, std::string_view table, std::string_view key, Read read) {
  // An empty table passes without calling read, so the default stays. read stores the value itself
  // and returns an Error, which is empty on success.
  if (Error failed = ExpectKind(node, Node::Kind::kTable)) return failed;
  for (const Entry& entry : node.entries) {
    if (entry.key != key) return UnknownKey(entry, "in [" + std::string(table) + "]");
    if (Error failed = read(entry.value)) return failed;
  }
  return Error();
}

// The rules that follow from the tables, in display columns where they measure.
void DeriveRules(Contract& contract) {
  CommitlintRule& type_enum = contract.rule(RuleId::kTypeEnum);
  // Assigning a whole new rule drops any words the default contract had, so that only the
  // contract's own types are added.
  type_enum = CommitlintRule::At(Level::kError);
  for (const ContractType& type : contract.types) type_enum.words.push_back(type.keyword);
  // When other text is allowed, the list does not bind, so no scope-enum rule is made from it.
  if (!contract.scopes.other) {
    contract.rule(RuleId::kScopeEnum) = CommitlintRule::At(Level::kError);
    contract.rule(RuleId::kScopeEnum).words = contract.scopes.list;
  }
  if (contract.scopes.required) {
    contract.rule(RuleId::kScopeEmpty) = CommitlintRule::At(Level::kError, true);
  }
  if (contract.limits.header != 0) {
    // The assignment gives back the contract's own rule, so the reference changes that rule and
    // not a copy. A header limit of 72 thus becomes an error-level rule of length 72, counted in
    // columns.
    CommitlintRule& rule = contract.rule(RuleId::kHeaderMaxLength) = CommitlintRule::At(Level::kError);
    rule.length = contract.limits.header;
    rule.in_columns = true;
  }
  if (contract.limits.body_line != 0) {
    CommitlintRule& rule = contract.rule(RuleId::kBodyMaxLineLength) = CommitlintRule::At(Level::kError);
    rule.length = contract.limits.body_line;
    rule.in_columns = true;
  }
}

// Works in two passes, because keys can depend on each other whatever their order in the file. The
// loop reads the keys that stand alone and only remembers types, limits and rules, which are
// handled afterwards in that order. The remembered pointers lead into root, which outlives them.
Expected<Contract> Interpret(const Node& root) {
  Contract contract = DefaultContract();
  // ReadTypes appends, so default types left here would mix with the team's own and escape its
  // check for duplicates.
  contract.types.clear();
  const Node* types = nullptr;
  const Node* limits = nullptr;
  const Node* rules = nullptr;
  for (const Entry& entry : root.entries) {
    const Node& value = entry.value;
    if (entry.key == "language") {
      if (Error failed = ExpectKind(value, Node::Kind::kString)) return failed;
      if (value.text != "zh" && value.text != "en") {
        return ProblemAt(value.at, "the language is \"zh\" or \"en\"");
      }
      contract.language = value.text == "zh" ? Language::kChinese : Language::kEnglish;
    } else if (entry.key == "default_exemptions") {
      Expected<bool> on = ReadBool(value);
      if (!on.ok()) return on.error();
      contract.default_ignores = on.value();
    } else if (entry.key == "types") {
      types = &value;
    } else if (entry.key == "scopes") {
      if (Error failed = ReadScopes(value, contract)) return failed;
    } else if (entry.key == "limits") {
      limits = &value;
    } else if (entry.key == "footer") {
      if (Error failed = ReadSingle(value, "footer", "closes_prefix", [&](const Node& v) {
            Expected<std::string> text = ReadLineText(v);
            if (!text.ok()) return text.error();
            contract.closes_prefix = std::move(text.value());
            return Error();
          })) {
        return failed;
      }
    } else if (entry.key == "breaking") {
      if (Error failed = ReadSingle(value, "breaking", "bang", [&](const Node& v) {
            Expected<bool> on = ReadBool(v);
            if (!on.ok()) return on.error();
            contract.breaking_bang = on.value();
            return Error();
          })) {
        return failed;
      }
    } else if (entry.key == "rules") {
      rules = &value;
    } else {
      return UnknownKey(entry, "at the top");
    }
  }
  if (types != nullptr) {
    if (Error failed = ReadTypes(*types, contract)) return failed;
  } else {
    // The default types depend on the language, which is settled only once the loop has ended.
    contract.types = DefaultTypes(contract.language);
  }
  if (limits != nullptr) {
    if (Error failed = ReadLimits(*limits, contract)) return failed;
    // Room for the widest type, the "!" of a breaking change when it is written, ": " and one
    // column of subject.
    size_t widest = 0;
    for (const ContractType& type : contract.types) {
      widest = std::max(widest, DisplayWidth(type.keyword));
    }
    // With a widest type of 8 columns and the "!" written, least is 8 + 4 = 12: a header limit of
    // 11 is refused and 12 is accepted. Without the "!" the least is 11.
    const size_t least = widest + (contract.breaking_bang ? 4 : 3);
    // 0 passes, as it stands for no limit; this happens when the table sets only body_line and the
    // default has no header limit.
    if (contract.limits.header != 0 && contract.limits.header < least) {
      return ProblemAt(limits->at, "a header limit of " + std::to_string(contract.limits.header) +
                                       " columns leaves no room after the widest type");
    }
  }
  // Comes before [rules], so that the team's own rules are read into a contract that already holds
  // the derived ones.
  DeriveRules(contract);
  if (rules != nullptr) {
    if (Error failed = ReadRulesTable(*rules, contract, SetByTables,
                                      "is set by [[types]], [scopes] or [limits]")) {
      return failed;
    }
  }
  return contract;
}

}  // namespace

// Opens no file: text is the content, and file only names it in messages. The size is checked
// before parsing, so that no tree is built from a text that fails the check. Each of the three
// steps passes its error through InFile.
Expected<Contract> ReadCcommitToml(std::string_view file, std::string_view text) {
  return UnlessOutOfMemory("read " + std::string(file), [&]() -> Expected<Contract> {
    if (Error failed = CheckSize(text)) return InFile(file, failed);
    Expected<Node> tree = ParseToml(text);
    if (!tree.ok()) return InFile(file, tree.error());
    Expected<Contract> contract = Interpret(tree.value());
    if (!contract.ok()) return InFile(file, contract.error());
    return contract;
  });
}
