/*
 * Turns nodes of a parsed configuration tree into checked words, numbers, cases and commitlint
 * rules, or into a failure that carries the node's position. Control runs from ReadRulesTable,
 * which looks up each key, to ReadRule for the list form, then to ReadValue, which picks a reader
 * by the rule's value kind. These readers check a node's kind before they use its text, number or
 * items, and the first failure is passed straight up. An Error tests true when it holds a failure,
 * hence the repeated "if (Error failed = ...)". No state is kept between calls; results go into
 * the returned value or the caller's rule or contract.
 */
#include "contract/schema.h"

#include <string>
#include <utility>

#include "text/quote.h"
#include "text/utf8.h"
#include "text/white_space.h"

namespace {

// commitlint's rules that ccommit does not check (yet): named in a note when set.
constexpr std::string_view kUnhonoured[] = {
    "body-case",        "body-empty",        "body-full-stop",
    "body-max-length",  "body-min-length",   "breaking-change-exclamation-mark",
    "footer-empty",     "footer-max-length", "footer-min-length",
    "header-case",      "header-full-stop",  "references-empty",
    "scope-delimiter-style", "signed-off-by", "subject-exclamation-mark",
    "trailer-exists",
};

struct CaseName {
  std::string_view name;
  LetterCase letter_case;
};

// Names are matched exactly, so each accepted spelling needs its own row: "lower-case",
// "lowercase" and "lowerCase" all give kLower, while "Lower-Case" matches nothing.
constexpr CaseName kCaseNames[] = {
    {"lower-case", LetterCase::kLower},   {"lowercase", LetterCase::kLower},
    {"lowerCase", LetterCase::kLower},    {"upper-case", LetterCase::kUpper},
    {"uppercase", LetterCase::kUpper},    {"camel-case", LetterCase::kCamel},
    {"kebab-case", LetterCase::kKebab},   {"pascal-case", LetterCase::kPascal},
    {"sentence-case", LetterCase::kSentence}, {"sentencecase", LetterCase::kSentence},
    {"snake-case", LetterCase::kSnake},   {"start-case", LetterCase::kStart},
};

// Checks every character of text: printable, and not one that refuse names.
Error CheckCharacters(const Node& node, bool word, std::string_view refused) {
  std::string_view rest = node.text;
  while (!rest.empty()) {
    const DecodedChar c = DecodeFirst(rest);
    if (!c.valid || !IsPrintable(c.code_point)) {
      return ProblemAt(node.at, Quote(node.text) + " holds a character that cannot be shown");
    }
    if (word && IsWhiteSpace(c.code_point)) {
      return ProblemAt(node.at, Quote(node.text) + " holds white space");
    }
    // The ASCII test must come before the cast: cut to one byte, U+013A would become 0x3A and be
    // taken for ":".
    if (c.code_point < 0x80 && refused.find(static_cast<char>(c.code_point)) != std::string_view::npos) {
      return ProblemAt(node.at, Quote(node.text) + " holds \"" +
                                    std::string(1, static_cast<char>(c.code_point)) +
                                    "\", which cannot stand in a header there");
    }
    rest.remove_prefix(c.length);
  }
  return Error();
}

Expected<std::string> ReadWord(const Node& node, std::string_view refused) {
  if (Error failed = ExpectKind(node, Node::Kind::kString)) return failed;
  // Tested here because CheckCharacters has nothing to look at in an empty text and would pass it.
  if (node.text.empty()) return ProblemAt(node.at, "an empty word");
  if (Error failed = CheckCharacters(node, true, refused)) return failed;
  return node.text;
}

// Stops at the first bad item, so a failure points at that item and not at the list. An empty list
// gives an empty vector, and repeated words are kept in order.
Expected<std::vector<std::string>> ReadWords(const Node& node, bool keywords) {
  if (Error failed = ExpectKind(node, Node::Kind::kList)) return failed;
  std::vector<std::string> words;
  for (const Node& item : node.items) {
    Expected<std::string> word = keywords ? ReadKeyword(item) : ReadScopeWord(item);
    if (!word.ok()) return word.error();
    words.push_back(std::move(word.value()));
  }
  return words;
}

Expected<LetterCase> ReadCase(const Node& node) {
  if (Error failed = ExpectKind(node, Node::Kind::kString)) return failed;
  for (const CaseName& c : kCaseNames) {
    if (c.name == node.text) return c.letter_case;
  }
  return ProblemAt(node.at, "unknown case " + Quote(node.text));
}

Expected<std::vector<LetterCase>> ReadCases(const Node& node) {
  std::vector<LetterCase> cases;
  // A lone string counts as a list of one: "lower-case" and ["lower-case"] both give {kLower}.
  if (node.kind == Node::Kind::kString) {
    Expected<LetterCase> one = ReadCase(node);
    if (!one.ok()) return one.error();
    cases.push_back(one.value());
    return cases;
  }
  if (node.kind != Node::Kind::kList) {
    return ProblemAt(node.at, "expected a case or a list of cases, found " +
                                  std::string(KindName(node.kind)));
  }
  for (const Node& item : node.items) {
    Expected<LetterCase> one = ReadCase(item);
    if (!one.ok()) return one.error();
    cases.push_back(one.value());
  }
  return cases;
}

// Reads the value of a rule that is on into rule.
Error ReadValue(const CommitlintRuleInfo& info, const Node* value, Position rule_at, CommitlintRule& rule) {
  // A rule that takes no value ignores one that is given, whatever its kind.
  if (info.value == RuleValue::kNone) return Error();
  // Must come before the general null check below, which would refuse a text rule written without
  // a value: [2, "never"] reads as [2, "never", "."].
  if (info.value == RuleValue::kText && value == nullptr) {
    rule.text = ".";
    return Error();
  }
  // From here on value is not null, which the dereferences in the switch rely on.
  if (value == nullptr) return ProblemAt(rule_at, std::string(info.name) + " needs a value");
  switch (info.value) {
    case RuleValue::kWords: {
      // Types and scopes differ in the characters refused: a comma passes in a type but not in a
      // scope.
      const bool types = info.id == RuleId::kTypeEnum;
      Expected<std::vector<std::string>> words = ReadWords(*value, types);
      if (!words.ok()) return words.error();
      rule.words = std::move(words.value());
      return Error();
    }
    case RuleValue::kCases: {
      Expected<std::vector<LetterCase>> cases = ReadCases(*value);
      if (!cases.ok()) return cases.error();
      rule.cases = std::move(cases.value());
      return Error();
    }
    case RuleValue::kLength: {
      Expected<size_t> length = ReadSize(*value, 0, 1000000);
      if (!length.ok()) return length.error();
      rule.length = length.value();
      return Error();
    }
    case RuleValue::kText: {
      Expected<std::string> text = ReadLineText(*value);
      if (!text.ok()) return text.error();
      rule.text = std::move(text.value());
      return Error();
    }
    case RuleValue::kNone:
      break;
  }
  return Error();
}

}  // namespace

// The failure already starts with its line and column, so "3:5: problem" in a.toml becomes
// "a.toml:3:5: problem".
Error InFile(std::string_view file, const Error& failure) {
  return Error::Failure(std::string(file) + ":" + failure.text());
}

Error CheckSize(std::string_view text) {
  // A text of exactly kMaxFileBytes passes; the position reported otherwise is that of the first
  // byte beyond the cap.
  if (text.size() <= kMaxFileBytes) return Error();
  return ProblemAt(PositionOf(text, kMaxFileBytes),
                   "the file is larger than " + std::to_string(kMaxFileBytes) + " bytes");
}

Error ExpectKind(const Node& node, Node::Kind kind) {
  if (node.kind == kind) return Error();
  return ProblemAt(node.at, "expected " + std::string(KindName(kind)) + ", found " +
                                std::string(KindName(node.kind)));
}

Error UnknownKey(const Entry& entry, std::string_view where) {
  return ProblemAt(entry.at, "unknown key " + Quote(entry.key) + " " + std::string(where));
}

Expected<std::string> ReadLineText(const Node& node) {
  if (Error failed = ExpectKind(node, Node::Kind::kString)) return failed;
  // With word false and nothing refused, spaces and an empty text are accepted, unlike in
  // ReadWord.
  if (Error failed = CheckCharacters(node, false, "")) return failed;
  return node.text;
}

Expected<std::string> ReadKeyword(const Node& node) { return ReadWord(node, "():!"); }

Expected<std::string> ReadScopeWord(const Node& node) { return ReadWord(node, "():!,"); }

Expected<bool> ReadBool(const Node& node) {
  if (Error failed = ExpectKind(node, Node::Kind::kBool)) return failed;
  return node.boolean;
}

Expected<size_t> ReadSize(const Node& node, size_t low, size_t high) {
  if (Error failed = ExpectKind(node, Node::Kind::kInteger)) return failed;
  // The sign is tested before the casts, since -1 as uint64_t is the largest value there is and a
  // high enough bound would let it in.
  if (node.integer < 0 || static_cast<uint64_t>(node.integer) < low ||
      static_cast<uint64_t>(node.integer) > high) {
    return ProblemAt(node.at, std::to_string(node.integer) + " is not from " +
                                  std::to_string(low) + " to " + std::to_string(high));
  }
  return static_cast<size_t>(node.integer);
}

bool IsUnhonouredCommitlintRule(std::string_view name) {
  for (const std::string_view unhonoured : kUnhonoured) {
    if (name == unhonoured) return true;
  }
  return false;
}

Expected<CommitlintRule> ReadRule(const CommitlintRuleInfo& info, const Node& node) {
  if (Error failed = ExpectKind(node, Node::Kind::kList)) return failed;
  CommitlintRule rule;
  const std::vector<Node>& items = node.items;
  // Only a lone 0 may leave out "always" or "never"; [1] goes on to the failure below that asks
  // for it.
  if (items.size() == 1 && items[0].kind == Node::Kind::kInteger && items[0].integer == 0) {
    return rule;
  }
  // Refusing an empty list here is what makes reading items[0] below valid.
  if (items.empty() || items.size() > 3) {
    return ProblemAt(node.at, std::string(info.name) + " must be [level, \"always\" or \"never\"]"
                                  " or [level, \"always\" or \"never\", value]");
  }
  Expected<size_t> level = ReadSize(items[0], 0, 2);
  if (!level.ok()) return level.error();
  if (items.size() < 2) {
    return ProblemAt(node.at, std::string(info.name) + " needs \"always\" or \"never\" after its level");
  }
  if (Error failed = ExpectKind(items[1], Node::Kind::kString)) return failed;
  if (items[1].text != "always" && items[1].text != "never") {
    return ProblemAt(items[1].at, "expected \"always\" or \"never\", found " + Quote(items[1].text));
  }
  // ReadSize has already held the number to 0, 1 or 2, so the cast cannot give another level.
  rule.level = static_cast<Level>(level.value());
  rule.never = items[1].text == "never";
  // Returns before the third item is looked at, so [0, "always", 5] passes even for a rule whose
  // value should be words.
  if (rule.level == Level::kOff) return rule;
  if (Error failed = ReadValue(info, items.size() == 3 ? &items[2] : nullptr, node.at, rule)) {
    return failed;
  }
  return rule;
}

// Entries are stored as they are read, so after a failure the contract may hold the rules and
// notes of earlier entries and should not be used.
Error ReadRulesTable(const Node& table, Contract& contract,
                     bool (*refused)(std::string_view name), std::string_view refusal) {
  if (Error failed = ExpectKind(table, Node::Kind::kTable)) return failed;
  for (const Entry& entry : table.entries) {
    const CommitlintRuleInfo* info = RuleNamed(entry.key);
    const bool unhonoured = info == nullptr && IsUnhonouredCommitlintRule(entry.key);
    if (info == nullptr && !unhonoured) {
      return ProblemAt(entry.at, "unknown rule " + Quote(entry.key));
    }
    // Applies whatever the level, so even [0] is refused for such a rule. A null refused means
    // that no name is refused.
    if (refused != nullptr && refused(entry.key)) {
      return ProblemAt(entry.at, entry.key + " " + std::string(refusal));
    }
    // An unhonoured rule's form is checked as well, as one without a value.
    const CommitlintRuleInfo shape = info != nullptr ? *info : CommitlintRuleInfo{RuleId::kHeaderTrim, entry.key, RuleValue::kNone};
    Expected<CommitlintRule> rule = ReadRule(shape, entry.value);
    if (!rule.ok()) return rule.error();
    if (info != nullptr) {
      // Replaces what the contract held for this rule, also when the new one is off, so [0]
      // switches off a rule set before.
      contract.rule(info->id) = std::move(rule.value());
    } else if (rule.value().level != Level::kOff) {
      contract.notes.push_back("rule " + entry.key + " cannot be honoured; it is not checked");
    }
  }
  return Error();
}
