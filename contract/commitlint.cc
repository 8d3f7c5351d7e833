// commitlint's configuration in the forms it documents as data. The rules are taken as
// commitlint has them; the questions' half of the contract follows from them, so that what
// the questions write passes them: the types of type-enum, the scopes of scope-enum, a scope
// required by scope-empty "never", and the length limits of header-max-length and
// body-max-line-length as display columns (a text within a number of columns is within that
// many characters, so the questions' limit is never looser than commitlint's).
#include <optional>
#include <string>
#include <utility>

#include "contract/read.h"
#include "contract/schema.h"
#include "contract/tree.h"
#include "text/quote.h"

namespace {

// Interpret compares the names under extends with this text exactly; a different spelling is noted
// as not built in.
constexpr std::string_view kConventional = "@commitlint/config-conventional";

// The rules of @commitlint/config-conventional 20.5.3 (its lib/index.js), and the types in
// the order of its prompt.
Contract BuiltInConventional() {
  // Starts from the default contract for the parts that are not rules. The types, scopes and
  // limits are still the default's on return, and the parser is not chosen here: both callers set
  // the parser and run DeriveQuestions before they hand the contract on.
  Contract contract = DefaultContract();
  // Replaces the whole rule, so that nothing the default contract put there survives, and returns
  // a reference so that the rule's value can be filled in on the same line. The value must come
  // after the replacement, which would otherwise wipe it.
  const auto set = [&contract](RuleId id, Level level, bool never) -> CommitlintRule& {
    CommitlintRule& rule = contract.rule(id);
    rule = CommitlintRule::At(level, never);
    return rule;
  };
  set(RuleId::kBodyLeadingBlank, Level::kWarning, false);
  set(RuleId::kBodyMaxLineLength, Level::kError, false).length = 100;
  set(RuleId::kFooterLeadingBlank, Level::kWarning, false);
  set(RuleId::kFooterMaxLineLength, Level::kError, false).length = 100;
  set(RuleId::kHeaderMaxLength, Level::kError, false).length = 100;
  set(RuleId::kHeaderTrim, Level::kError, false);
  set(RuleId::kSubjectCase, Level::kError, true).cases = {
      LetterCase::kSentence, LetterCase::kStart, LetterCase::kPascal, LetterCase::kUpper};
  set(RuleId::kSubjectEmpty, Level::kError, true);
  set(RuleId::kSubjectFullStop, Level::kError, true).text = ".";
  set(RuleId::kTypeCase, Level::kError, false).cases = {LetterCase::kLower};
  set(RuleId::kTypeEmpty, Level::kError, true);
  set(RuleId::kTypeEnum, Level::kError, false).words = {
      "build", "chore", "ci", "docs", "feat", "fix", "perf", "refactor", "revert", "style", "test"};
  return contract;
}

// The prompt's order of config-conventional's types.
constexpr std::string_view kConventionalOrder[] = {
    "feat", "fix", "docs", "style", "refactor", "perf", "test", "build", "ci", "chore", "revert"};

// Each of words in order, with its known description.
std::vector<ContractType> TypesOf(const std::vector<std::string>& words, Language language) {
  std::vector<ContractType> types;
  for (const std::string& word : words) {
    // A word without a known description, such as deps, is still offered, with an empty
    // description.
    types.push_back({word, std::string(KnownDescription(word, language))});
  }
  return types;
}

// The questions' half, from the rules.
void DeriveQuestions(Contract& contract, bool conventional_types) {
  // Reads the rules and rewrites types, scopes and limits, so it must run after the last change to
  // a rule. A rule changed later would leave the questions offering something the checker refuses.
  const CommitlintRule& type_enum = contract.rule(RuleId::kTypeEnum);
  // Only an active "always" list with at least one word can serve as the list of types. An empty
  // list would leave the questions with nothing to offer, so it falls to the defaults below.
  if (type_enum.level != Level::kOff && !type_enum.never && !type_enum.words.empty()) {
    // The built-in type-enum is in alphabetical order, from build to test, while the prompt begins
    // with feat and fix. The flag swaps in the prompt's order without looking at the rule's words,
    // so the caller must set it only when type-enum is the built-in one.
    if (conventional_types) {
      std::vector<std::string> ordered;
      for (const std::string_view word : kConventionalOrder) ordered.emplace_back(word);
      contract.types = TypesOf(ordered, contract.language);
    } else {
      contract.types = TypesOf(type_enum.words, contract.language);
    }
  } else {
    // Reached when type-enum is off, is a "never" rule or has no words: the default types are the
    // starting point.
    contract.types = DefaultTypes(contract.language);
    // A "never" rule takes its words out of the default types: with chore and style refused, feat,
    // fix, docs, refactor, perf and test remain, in their old order.
    if (type_enum.level != Level::kOff && type_enum.never) {
      std::vector<ContractType> kept;
      for (ContractType& type : contract.types) {
        bool refused = false;
        for (const std::string& word : type_enum.words) refused = refused || word == type.keyword;
        // Moving out of contract.types is fine because the whole vector is replaced by kept after
        // the loop.
        if (!refused) kept.push_back(std::move(type));
      }
      // The questions must have a type to offer, so if the rule refuses the whole list it is
      // restored, and a note tells the user about the contradiction.
      if (kept.empty()) {
        contract.notes.push_back(
            "type-enum \"never\" refuses every type the questions know; they are offered anyway");
        kept = DefaultTypes(contract.language);
      }
      contract.types = std::move(kept);
    }
  }
  const CommitlintRule& scope_enum = contract.rule(RuleId::kScopeEnum);
  // Drops the scope settings of the default contract, which requires a scope; from here on the
  // rules alone decide.
  contract.scopes = ContractScopes();
  contract.scopes.required = false;
  // A "never" scope-enum lists what is refused, not what can be offered, so it adds nothing to the
  // list.
  if (scope_enum.level != Level::kOff && !scope_enum.never) {
    contract.scopes.list = scope_enum.words;
    // At error level a scope outside the list would fail the check, so other text is closed off.
    // At warning level the list is offered and other text stays possible.
    contract.scopes.other = scope_enum.level != Level::kError;
  }
  const CommitlintRule& scope_empty = contract.rule(RuleId::kScopeEmpty);
  // A warning about an empty scope does not force the user to give one.
  contract.scopes.required = scope_empty.level == Level::kError && scope_empty.never;
  // Gives 0, meaning no limit, unless the rule is an error-level "always". So [2, always, 72]
  // limits the questions to 72, and [1, always, 72] does not limit them.
  const auto limit = [&contract](RuleId id) -> size_t {
    const CommitlintRule& rule = contract.rule(id);
    return rule.level == Level::kError && !rule.never ? rule.length : 0;
  };
  contract.limits.header = limit(RuleId::kHeaderMaxLength);
  contract.limits.body_line = limit(RuleId::kBodyMaxLineLength);
}

// The names extends lists: a string or a list of strings.
Expected<std::vector<const Node*>> ExtendsOf(const Node& node) {
  // The result points into the node passed in, which must outlive it. A single string gives a list
  // of one, so the caller handles both forms alike.
  std::vector<const Node*> names;
  if (node.kind == Node::Kind::kString) {
    names.push_back(&node);
    return names;
  }
  if (node.kind != Node::Kind::kList) {
    return ProblemAt(node.at, "expected a string or a list of strings, found " +
                                  std::string(KindName(node.kind)));
  }
  for (const Node& item : node.items) {
    if (Error failed = ExpectKind(item, Node::Kind::kString)) return failed;
    names.push_back(&item);
  }
  return names;
}

// Works in stages, because the keys may come in any order: one pass over the entries collects what
// they ask for, then the base rules are chosen, then the file's rules are laid over them, and the
// questions are derived last. Laying the rules on during the pass would lose them when extends
// comes after rules.
Expected<Contract> Interpret(const Node& config) {
  if (Error failed = ExpectKind(config, Node::Kind::kTable)) return failed;
  Contract contract = DefaultContract();
  // Without extends only the file's own rules hold, so the type list that the default contract
  // enforces is cleared.
  contract.rule(RuleId::kTypeEnum) = CommitlintRule{};
  const Node* rules = nullptr;
  const Node* ignores = nullptr;
  bool conventional = false;
  bool conventional_parser = false;
  // Kept apart from contract.notes, because contract may be replaced as a whole after the pass and
  // would take the notes with it.
  std::vector<std::string> notes;
  const auto note = [&notes](std::string_view key, std::string_view instead) {
    notes.push_back(std::string(key) + " cannot be honoured; " + std::string(instead));
  };
  for (const Entry& entry : config.entries) {
    const Node& value = entry.value;
    if (entry.key == "extends") {
      Expected<std::vector<const Node*>> names = ExtendsOf(value);
      if (!names.ok()) return names.error();
      for (const Node* name : names.value()) {
        if (name->text == kConventional) {
          // A configuration that is not built in causes a note and reading goes on; it is not an
          // error.
          conventional = true;
        } else {
          note("extends " + Quote(name->text),
               "only " + std::string(kConventional) + " is built in; its rules are not used");
        }
      }
    } else if (entry.key == "rules") {
      if (Error failed = ExpectKind(value, Node::Kind::kTable)) return failed;
      // Remembered but not read yet, since a later extends may still change the rules it must
      // override.
      rules = &value;
    } else if (entry.key == "defaultIgnores") {
      Expected<bool> on = ReadBool(value);
      if (!on.ok()) return on.error();
      contract.default_ignores = on.value();
    } else if (entry.key == "ignores") {
      if (Error failed = ExpectKind(value, Node::Kind::kList)) return failed;
      // An empty list exempts nothing, so there is nothing to report. The note waits until after
      // the pass, because its wording depends on defaultIgnores, which may come later.
      if (!value.items.empty()) ignores = &value;
    } else if (entry.key == "parserPreset") {
      // The presence of the key is enough to choose the conventional parser, whatever its value. A
      // preset other than the known one adds a note saying so.
      conventional_parser = true;
      if (value.kind != Node::Kind::kString ||
          value.text != "conventional-changelog-conventionalcommits") {
        note("parserPreset", "the Conventional Commits header form is used");
      }
    } else if (entry.key == "plugins") {
      // An empty list asks for nothing and passes silently. A value of another kind gets the note
      // too, not an error.
      if (value.kind != Node::Kind::kList || !value.items.empty()) {
        note("plugins", "they need Node to run; their rules are not checked");
      }
    } else if (entry.key == "formatter") {
      note("formatter", "ccommit prints its own report");
    } else if (entry.key == "helpUrl") {
      note("helpUrl", "the report names the broken rules without a link");
    } else if (entry.key == "prompt") {
      note("prompt", "the questions are ccommit's own, asked by the rules");
    } else if (entry.key != "$schema") {  // a JSON editor's schema: no rule in it
      return UnknownKey(entry, "in a commitlint configuration");
    }
  }
  if (conventional) {
    Contract built_in = BuiltInConventional();
    // The pass may already have read defaultIgnores into the contract about to be replaced, so the
    // value is carried over.
    built_in.default_ignores = contract.default_ignores;
    contract = std::move(built_in);
  }
  // Set after the replacement above, which would overwrite it.
  contract.parser = conventional || conventional_parser ? MessageParser::kCommitlintConventional
                                                         : MessageParser::kCommitlint;
  if (rules != nullptr) {
    // Applied on top of the base, so a rule in the file overrides the built-in one and the others
    // stand.
    if (Error failed = ReadRulesTable(*rules, contract, nullptr, "")) return failed;
  }
  if (ignores != nullptr) {
    note("ignores", contract.default_ignores
                        ? "its entries are functions, which need Node; only the default exemptions apply"
                        : "its entries are functions, which need Node; no message is exempt");
  }
  // The types keep config-conventional's order unless the file lists its own.
  const bool own_types = rules != nullptr && [&] {
    // The null test before this lambda protects the dereference. The key counts whatever its
    // level, so once the file mentions type-enum the built-in order is no longer forced on the
    // types.
    for (const Entry& entry : rules->entries) {
      if (entry.key == "type-enum") return true;
    }
    return false;
  }();
  DeriveQuestions(contract, conventional && !own_types);
  // The held notes go last, after those already in the contract.
  for (std::string& n : notes) contract.notes.push_back(std::move(n));
  return contract;
}

// Decides between JSON and YAML for the form that may be either. Leading blanks are skipped, and a
// text that is blank throughout counts as YAML, where an empty file is valid.
bool StartsWithBrace(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && text[first] == '{';
}

Expected<std::optional<Contract>> ReadUnnamed(std::string_view text, CommitlintForm form) {
  // A package.json that could not be read is the project's business, not a commitlint
  // configuration, unless the key is there.
  const bool mine = form != CommitlintForm::kPackageJson ||
                    text.find("\"commitlint\"") != std::string_view::npos;
  // Checked before parsing, so an oversized text never reaches a parser. For a package.json that
  // does not mention the key, even this failure means "no configuration".
  if (Error failed = CheckSize(text)) {
    if (!mine) return std::optional<Contract>();
    return failed;
  }
  const bool json = form == CommitlintForm::kJson || form == CommitlintForm::kPackageJson ||
                    (form == CommitlintForm::kJsonOrYaml && StartsWithBrace(text));
  Expected<Node> tree = json ? ParseJson(text) : ParseYaml(text);
  if (!tree.ok()) {
    // A package.json with a repeated key or a cut-off end fails to parse, but that is reported
    // only if the text mentions "commitlint".
    if (!mine) return std::optional<Contract>();
    return tree.error();
  }
  // Limited to YAML: a JSON text of null is not an empty file and goes on to be refused as not a
  // table.
  Node& root = tree.value();
  // An empty YAML file configures nothing.
  if (root.kind == Node::Kind::kNull && !json) root = Node::Of(Node::Kind::kTable, root.at);
  const Node* config = &root;
  if (form == CommitlintForm::kPackageJson) {
    if (Error failed = ExpectKind(root, Node::Kind::kTable)) return failed;
    // The text search above can also match a string value or a nested key, so the key itself is
    // looked for at the top level. If it is not there, the result is an empty optional, not an
    // error.
    config = nullptr;
    for (const Entry& entry : root.entries) {
      if (entry.key == "commitlint") config = &entry.value;
    }
    if (config == nullptr) return std::optional<Contract>();
  }
  // config points into tree, which lives until this function returns.
  Expected<Contract> contract = Interpret(*config);
  if (!contract.ok()) return contract.error();
  return std::optional<Contract>(std::move(contract.value()));
}

}  // namespace

// Success with an empty optional can occur only for kPackageJson; in the other forms a successful
// read holds a contract.
Expected<std::optional<Contract>> ReadCommitlint(std::string_view file, std::string_view text,
                                                 CommitlintForm form) {
  return UnlessOutOfMemory("read " + std::string(file), [&]() -> Expected<std::optional<Contract>> {
    Expected<std::optional<Contract>> read = ReadUnnamed(text, form);
    // The inner functions report line and column without a file, and the name is added here once:
    // with the file "f", "1:1: ..." becomes "f:1:1: ...".
    if (!read.ok()) return InFile(file, read.error());
    return read;
  });
}

// Takes the same steps as a file that extends the built-in configuration and has no rules of its
// own, so the two must be kept in step. The flag is true because type-enum is untouched here.
Contract ConfigConventional() {
  Contract contract = BuiltInConventional();
  contract.parser = MessageParser::kCommitlintConventional;
  DeriveQuestions(contract, true);
  return contract;
}
