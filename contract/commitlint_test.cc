/*
 * Runs commitlint configurations in YAML, JSON and package.json form through ReadCommitlint and
 * checks the rules, the questions derived from them, the notes and the error texts. Read serves
 * the cases that must give a contract and counts an absent configuration as a failure. Cases that
 * expect an error or no configuration call ReadCommitlint directly, because there the difference
 * between a failure and an empty optional is what is tested. The built-in rules are checked
 * against the same rules spelled out as YAML, so that table and parser confirm each other.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "contract/contract.h"
#include "contract/read.h"
#include "contract/tree.h"

namespace {

// Keeps the order of the types, which matters here: the prompt's order differs from the order of
// the words in type-enum.
std::vector<std::string> Keywords(const Contract& contract) {
  std::vector<std::string> keywords;
  for (const ContractType& type : contract.types) keywords.push_back(type.keyword);
  return keywords;
}

// Two things can go wrong: the read may fail, or it may succeed without finding a configuration.
// Both are recorded as failures, and the caller gets a default-constructed Contract so that the
// test can go on.
Contract Read(const std::string& text, CommitlintForm form) {
  Expected<std::optional<Contract>> contract = ReadCommitlint("f", text, form);
  EXPECT_TRUE(contract.ok()) << contract.error().text();
  if (!contract.ok() || !contract.value()) {
    ADD_FAILURE() << "no contract in " << text;
    return Contract();
  }
  return *contract.value();
}

// Compares the values as well as level and direction. A field missing from this comparison could
// differ between the built-in table and the spelled-out file without a test noticing.
bool SameRule(const CommitlintRule& a, const CommitlintRule& b) {
  return a.level == b.level && a.never == b.never && a.words == b.words && a.cases == b.cases &&
         a.length == b.length && a.text == b.text && a.in_columns == b.in_columns;
}

// @commitlint/config-conventional's rules as its lib/index.js writes them, spelled out in a
// file: the built-in table must read the same.
constexpr const char* kConventionalSpelledOut = R"(rules:
  body-leading-blank: [1, always]
  body-max-line-length: [2, always, 100]
  footer-leading-blank: [1, always]
  footer-max-line-length: [2, always, 100]
  header-max-length: [2, always, 100]
  header-trim: [2, always]
  subject-case: [2, never, [sentence-case, start-case, pascal-case, upper-case]]
  subject-empty: [2, never]
  subject-full-stop: [2, never, "."]
  type-case: [2, always, lower-case]
  type-empty: [2, never]
  type-enum: [2, always, [build, chore, ci, docs, feat, fix, perf, refactor, revert, style, test]]
)";

TEST(CommitlintTest, ConfigConventionalIsBuiltInAndGivesTheQuestionsItsTypesAndLimits) {
  // The same rules by three routes: written out in full, named by extends, and built directly. The
  // first does not touch the built-in table, which makes it the reference for the other two.
  const Contract spelled = Read(kConventionalSpelledOut, CommitlintForm::kYaml);
  const Contract extended =
      Read(R"({"extends": ["@commitlint/config-conventional"]})", CommitlintForm::kJson);
  const Contract built_in = ConfigConventional();
  // Goes through the whole rule table, not just the twelve rules spelled out, so a rule that the
  // built-in table turned on by mistake would differ from the spelled-out one, which is off.
  for (const CommitlintRuleInfo& info : kRuleInfo) {
    EXPECT_TRUE(SameRule(extended.rule(info.id), spelled.rule(info.id))) << info.name;
    EXPECT_TRUE(SameRule(built_in.rule(info.id), spelled.rule(info.id))) << info.name;
  }
  // The types in the order of its prompt, with descriptions.
  EXPECT_EQ(Keywords(extended), (std::vector<std::string>{"feat", "fix", "docs", "style", "refactor",
                                                          "perf", "test", "build", "ci", "chore",
                                                          "revert"}));
  // An empty description would mean that a type of the built-in configuration is missing from the
  // known descriptions.
  for (const ContractType& type : extended.types) EXPECT_FALSE(type.description.empty()) << type.keyword;
  EXPECT_EQ(extended.limits.header, 100u);
  EXPECT_EQ(extended.limits.body_line, 100u);
  // Neither scope-enum nor scope-empty is among the built-in rules, so the questions leave the
  // scope open and optional, unlike the default contract, which requires one.
  EXPECT_TRUE(extended.scopes.other);
  EXPECT_FALSE(extended.scopes.required);
  EXPECT_TRUE(extended.default_ignores);
  EXPECT_TRUE(extended.notes.empty());
  EXPECT_TRUE(extended.rule(RuleId::kTypeEnum).words.size() == 11);
}

TEST(CommitlintTest, EachDataFormIsReadAndTheFilesRulesOverrideTheExtendedOnes) {
  // The name is used just to label failures; the form is what tells the reader how to take the
  // text.
  struct Case {
    const char* name;
    CommitlintForm form;
    std::string text;
  };
  // One configuration written five ways, so a single set of expectations fits them all. The two
  // kJsonOrYaml texts exercise the choice of parser: the first has blanks before its brace and
  // must still be taken as JSON, the second starts with a plain key and is YAML.
  const Case cases[] = {
      {".commitlintrc.yml", CommitlintForm::kYaml, R"(extends: "@commitlint/config-conventional"
rules:
  type-enum: [2, always, [feat, fix, deps]]
  scope-enum: [2, always, [api, web]]
  scope-empty: [2, never]
  header-max-length: [1, always, 72]
  body-max-line-length: [0]
)"},
      {".commitlintrc.json", CommitlintForm::kJson, R"({
  "extends": "@commitlint/config-conventional",
  "rules": {
    "type-enum": [2, "always", ["feat", "fix", "deps"]],
    "scope-enum": [2, "always", ["api", "web"]],
    "scope-empty": [2, "never"],
    "header-max-length": [1, "always", 72],
    "body-max-line-length": [0]
  }
})"},
      {".commitlintrc as JSON", CommitlintForm::kJsonOrYaml,
       R"(  {"extends": "@commitlint/config-conventional", "rules": {"type-enum": [2, "always", ["feat", "fix", "deps"]],
  "scope-enum": [2, "always", ["api", "web"]], "scope-empty": [2, "never"],
  "header-max-length": [1, "always", 72], "body-max-line-length": [0]}})"},
      {".commitlintrc as YAML", CommitlintForm::kJsonOrYaml, R"(extends:
  - "@commitlint/config-conventional"
rules:
  type-enum:
    - 2
    - always
    - [feat, fix, deps]
  scope-enum: [2, always, [api, web]]
  scope-empty: [2, never]
  header-max-length: [1, always, 72]
  body-max-line-length: [0]
)"},
      {"package.json", CommitlintForm::kPackageJson, R"({"name": "x", "version": "1.0.0",
  "commitlint": {"extends": ["@commitlint/config-conventional"], "rules": {
    "type-enum": [2, "always", ["feat", "fix", "deps"]], "scope-enum": [2, "always", ["api", "web"]],
    "scope-empty": [2, "never"], "header-max-length": [1, "always", 72],
    "body-max-line-length": [0]}}})"},
  };
  for (const Case& c : cases) {
    const Contract contract = Read(c.text, c.form);
    // The file's type-enum replaces the built-in list completely, and its own order is kept: feat,
    // fix, deps.
    EXPECT_EQ(Keywords(contract), (std::vector<std::string>{"feat", "fix", "deps"})) << c.name;
    // deps is not a known type, so it is offered without a description.
    EXPECT_EQ(contract.types[2].description, "") << c.name;
    EXPECT_EQ(contract.scopes.list, (std::vector<std::string>{"api", "web"})) << c.name;
    // scope-enum is at level 2, so a scope outside the list is refused by the checker and not
    // offered by the questions.
    EXPECT_FALSE(contract.scopes.other) << c.name;
    EXPECT_TRUE(contract.scopes.required) << c.name;
    // A warning does not hold the questions to a limit; a rule that is off sets none.
    EXPECT_EQ(contract.limits.header, 0u) << c.name;
    // The built-in limit of 100 must be gone: [0] turns the inherited rule off and does not leave
    // it as it was.
    EXPECT_EQ(contract.limits.body_line, 0u) << c.name;
    // The rule itself is still there for the checker, as a warning with its length of 72, although
    // the questions have no header limit.
    EXPECT_EQ(contract.rule(RuleId::kHeaderMaxLength).level, Level::kWarning) << c.name;
    EXPECT_EQ(contract.rule(RuleId::kHeaderMaxLength).length, 72u) << c.name;
    // A length from a commitlint file is not marked as display columns, unlike one from the
    // [limits] table of .ccommit.toml.
    EXPECT_FALSE(contract.rule(RuleId::kHeaderMaxLength).in_columns) << c.name;
    // The rest of config-conventional stands.
    EXPECT_EQ(contract.rule(RuleId::kSubjectFullStop).level, Level::kError) << c.name;
    // Everything in these files can be honoured, so there is nothing to tell the user.
    EXPECT_TRUE(contract.notes.empty()) << c.name;
  }
}

TEST(CommitlintTest, WithoutExtendsOnlyTheFilesRulesHoldAndPackageJsonMayHaveNone) {
  // An empty YAML text parses to null, which the reader treats as a table without entries, so this
  // is a configuration and not an absent one.
  const Contract empty = Read("", CommitlintForm::kYaml);
  // In particular type-enum must be off, although the default contract the reader starts from has
  // it set.
  for (const CommitlintRuleInfo& info : kRuleInfo) {
    EXPECT_EQ(empty.rule(info.id).level, Level::kOff) << info.name;
  }
  // With no type list to go by, the questions still offer the default types; the checker simply
  // does not insist on them.
  EXPECT_EQ(Keywords(empty), Keywords(DefaultContract()));
  EXPECT_FALSE(empty.scopes.required);

  // type-enum "never" takes its words out of the eight offered.
  const Contract never = Read("rules:\n  type-enum: [2, never, [chore, style]]\n", CommitlintForm::kYaml);
  // Eight default types less the two refused leave six, in their usual order.
  EXPECT_EQ(Keywords(never),
            (std::vector<std::string>{"feat", "fix", "docs", "refactor", "perf", "test"}));

  // A package.json without the key is no configuration, even one that is not JSON.
  const std::string texts[] = {R"({"name": "x", "scripts": {}})", R"({"name": "x", "name": "y"})",
                               R"({"name": )", std::string(kMaxFileBytes + 1, ' ')};
  // The four texts are valid JSON without the key, JSON with a repeated key, JSON that breaks off,
  // and blanks one byte over the cap. The last three would be errors in a file that mentioned
  // "commitlint".
  for (const std::string& text : texts) {
    const Expected<std::optional<Contract>> none =
        ReadCommitlint("package.json", text, CommitlintForm::kPackageJson);
    // The read must succeed and hold nothing; an error here would blame commitlint for a file that
    // does not configure it.
    ASSERT_TRUE(none.ok()) << text;
    EXPECT_FALSE(none.value().has_value()) << text;
  }
}

// These settings are accepted but have no effect, so each is reported in a note instead of making
// the file fail.
TEST(CommitlintTest, WhatCannotBeHonouredIsNamedInOneLine) {
  struct Case {
    std::string text;  // YAML
    std::vector<std::string> notes;
  };
  // The pairs show where a note begins: an empty plugins or ignores list gives none, a list with
  // an entry gives one. The second text has defaultIgnores after ignores, which proves that the
  // wording is chosen once the whole file is known. In the signed-off-by text, body-case at level
  // 0 adds no note of its own.
  const Case cases[] = {
      {"ignores: [1]\n",
       {"ignores cannot be honoured; its entries are functions, which need Node; only the default "
        "exemptions apply"}},
      {"ignores: [1]\ndefaultIgnores: false\n",
       {"ignores cannot be honoured; its entries are functions, which need Node; no message is exempt"}},
      {"ignores: []\ndefaultIgnores: false\n", {}},
      {"plugins: [commitlint-plugin-x]\n",
       {"plugins cannot be honoured; they need Node to run; their rules are not checked"}},
      {"plugins: []\n", {}},
      {"formatter: '@commitlint/format'\n", {"formatter cannot be honoured; ccommit prints its own report"}},
      {"helpUrl: https://example.com\n",
       {"helpUrl cannot be honoured; the report names the broken rules without a link"}},
      {"prompt: {}\n", {"prompt cannot be honoured; the questions are ccommit's own, asked by the rules"}},
      {"parserPreset: conventional-changelog-conventionalcommits\n", {}},
      {"parserPreset: conventional-changelog-atom\n",
       {"parserPreset cannot be honoured; the Conventional Commits header form is used"}},
      {"extends: ['@commitlint/config-angular']\n",
       {"extends \"@commitlint/config-angular\" cannot be honoured; only "
        "@commitlint/config-conventional is built in; its rules are not used"}},
      {"rules:\n  signed-off-by: [2, always, 'Signed-off-by:']\n  body-case: [0]\n",
       {"rule signed-off-by cannot be honoured; it is not checked"}},
      {"$schema: https://json.schemastore.org/commitlintrc.json\n", {}},
  };
  for (const Case& c : cases) {
    // Comparing the whole list also catches a note too many, which matters for the cases that
    // expect none.
    EXPECT_EQ(Read(c.text, CommitlintForm::kYaml).notes, c.notes) << c.text;
  }
  // A setting that can be honoured must reach the contract, not merely pass without a note.
  EXPECT_FALSE(Read("defaultIgnores: false\n", CommitlintForm::kYaml).default_ignores);
}

TEST(CommitlintTest, EveryProblemIsOneLineWithItsPlace) {
  // Unlike the notes above, these are mistakes that make the read fail.
  struct Case {
    CommitlintForm form;
    std::string text;
    std::string failure;  // after "f:"
  };
  // The place is that of the offending item: in {"rules": []} the list opens at column 11. Two
  // texts are malformed for the parser itself, a comma before a closing brace and a tab as
  // indentation; their messages end in "..." because just the place is checked. In YAML, no is
  // read as a string, so it is not accepted as a boolean. The package.json texts all have the key,
  // so their problems are reported.
  const Case cases[] = {
      {CommitlintForm::kYaml, "rule:\n  type-enum: [2, always, [a]]\n",
       "1:1: unknown key \"rule\" in a commitlint configuration"},
      {CommitlintForm::kJson, "{\"rules\": {\"type-enums\": [2, \"always\", []]}}",
       "1:12: unknown rule \"type-enums\""},
      {CommitlintForm::kJson, "{\"rules\": []}", "1:11: expected a table, found a list"},
      {CommitlintForm::kJson, "[]", "1:1: expected a table, found a list"},
      {CommitlintForm::kYaml, "- a\n", "1:1: expected a table, found a list"},
      {CommitlintForm::kJson, "{\"extends\": 1}", "1:13: expected a string or a list of strings, found an integer"},
      {CommitlintForm::kYaml, "extends: [1]\n", "1:11: expected a string, found an integer"},
      {CommitlintForm::kYaml, "defaultIgnores: no\n", "1:17: expected a boolean, found a string"},
      {CommitlintForm::kYaml, "ignores: x\n", "1:10: expected a list, found a string"},
      {CommitlintForm::kYaml, "rules:\n  type-enum: [2, always, [feat, 'my type']]\n",
       "2:33: \"my type\" holds white space"},
      {CommitlintForm::kYaml, "rules:\n  scope-enum: [2, always, [a, b)]]\n",
       "2:31: \"b)\" holds \")\", which cannot stand in a header there"},
      {CommitlintForm::kYaml, "rules:\n  header-max-length: [2, always, '72']\n",
       "2:34: expected an integer, found a string"},
      {CommitlintForm::kYaml, "rules:\n  header-max-length: [2.0, always, 72]\n",
       "2:23: expected an integer, found a decimal number"},
      {CommitlintForm::kJson, "{\"rules\": {\"header-max-length\": [2, \"always\", 72],}}", "1:51: ..."},
      {CommitlintForm::kYaml, "rules:\n\ttype-enum: []\n", "2:1: ..."},
      {CommitlintForm::kPackageJson, "{\"commitlint\": \"x\"}", "1:16: expected a table, found a string"},
      {CommitlintForm::kPackageJson, "{\"commitlint\": {}, \"commitlint\": {}}",
       "1:20: the key \"commitlint\" is given twice"},
      {CommitlintForm::kPackageJson, "{\"commitlint\": {\"extend\": []}}",
       "1:17: unknown key \"extend\" in a commitlint configuration"},
  };
  for (const Case& c : cases) {
    const Expected<std::optional<Contract>> contract = ReadCommitlint("f", c.text, c.form);
    // Fatal, because the next line takes the error out of the result.
    ASSERT_FALSE(contract.ok()) << c.text;
    const std::string& got = contract.error().text();
    // The three dots mark a message of which only the beginning is fixed; the parser's own wording
    // after the place is left open.
    if (c.failure.ends_with("...")) {
      // Both sides have the same length. For "1:51: ...", which is 9 characters, the left side
      // takes the first 8 of the message, and the right side is "f:" plus the 6 characters before
      // the dots.
      EXPECT_EQ(got.substr(0, c.failure.size() - 1), "f:" + c.failure.substr(0, c.failure.size() - 3))
          << got;
    } else {
      EXPECT_EQ(got, "f:" + c.failure) << c.text;
    }
  }
  // Two megabytes of blanks on a single line. A package.json of blanks over the cap is passed over
  // in silence, but in the kJson form the file is commitlint's own, so its size is an error.
  const Expected<std::optional<Contract>> big =
      ReadCommitlint("f", std::string(2 * 1024 * 1024, ' '), CommitlintForm::kJson);
  ASSERT_FALSE(big.ok());
  EXPECT_EQ(big.error().text(), "f:1:1048577: the file is larger than 1048576 bytes");
}

}  // namespace
