/*
 * Runs TOML texts through ReadCcommitToml and checks either the contract that comes out or the
 * exact error text with its line and column. Texts meant to succeed go through Read, which reports
 * a failure and hands back a default-constructed Contract; texts meant to fail call the reader
 * directly, so that the error can be examined. The successful cases check both halves of a
 * contract together: what the questions offer (types, scopes, limits) and the rules the checker
 * derives from it. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contract/contract.h"
#include "contract/read.h"
#include "contract/tree.h"

namespace {

// Comparing the resulting vector with an expected one checks the number and order of the types as
// well as their names.
std::vector<std::string> Keywords(const Contract& contract) {
  std::vector<std::string> keywords;
  for (const ContractType& type : contract.types) keywords.push_back(type.keyword);
  return keywords;
}

// Uses EXPECT and not ASSERT, because gtest's fatal assertions cannot stand in a function that
// returns a value. The streamed error text is evaluated only when the expectation fails, so
// error() is not called on a good result.
Contract Read(const std::string& text) {
  Expected<Contract> contract = ReadCcommitToml(".ccommit.toml", text);
  EXPECT_TRUE(contract.ok()) << contract.error().text();
  return contract.ok() ? contract.value() : Contract();
}

TEST(CcommitTomlTest, AnEmptyFileIsTheDefaultWithTheCheckerFollowingTheQuestions) {
  const Contract contract = Read("");
  const Contract fallback = DefaultContract();
  // Fatal on purpose: the loop indexes both vectors with the same i, so unequal sizes must stop
  // the test first.
  ASSERT_EQ(contract.types.size(), fallback.types.size());
  for (size_t i = 0; i < contract.types.size(); ++i) {
    EXPECT_EQ(contract.types[i].keyword, fallback.types[i].keyword);
    EXPECT_EQ(contract.types[i].description, fallback.types[i].description);
  }
  EXPECT_TRUE(contract.scopes.other);
  EXPECT_TRUE(contract.scopes.required);
  EXPECT_EQ(contract.closes_prefix, "Closes fix ");
  EXPECT_FALSE(contract.breaking_bang);
  EXPECT_EQ(contract.language, Language::kChinese);
  EXPECT_TRUE(contract.default_ignores);
  // The checker's list of allowed types is the same list the questions offer, in the same order,
  // although the file names neither.
  EXPECT_EQ(contract.rule(RuleId::kTypeEnum).words, Keywords(fallback));
  // The questions require a scope, so the checker does too.
  EXPECT_EQ(contract.rule(RuleId::kScopeEmpty).level, Level::kError);
  // Level kError with never set reads as "the scope must never be empty", which is how a required
  // scope is expressed as a rule.
  EXPECT_TRUE(contract.rule(RuleId::kScopeEmpty).never);
  // Other text is accepted as a scope here, so there is no closed list to enforce; the next test
  // shows the rule turned on by other = false.
  EXPECT_EQ(contract.rule(RuleId::kScopeEnum).level, Level::kOff);
  EXPECT_EQ(contract.rule(RuleId::kHeaderMaxLength).level, Level::kOff);
  EXPECT_TRUE(contract.notes.empty());
}

TEST(CcommitTomlTest, AMonorepoTeamsFileSetsEveryPart) {
  // The text sets values in every table the reader knows, most of them unlike the defaults checked
  // above, so a key that was read but not applied would show. The last rule, signed-off-by, is
  // there for the note it causes.
  const Contract contract = Read(R"(# The team's contract.
language = "en"
default_exemptions = false

[[types]]
keyword = "feat"
description = "A new feature"

[[types]]
keyword = "build"

[scopes]
list = ["api", "web", "新功能"]
other = false
required = false

[limits]
header = 72
body_line = 100

[footer]
closes_prefix = "Closes "

[breaking]
bang = true

[rules]
subject-full-stop = [2, "never", "."]
body-leading-blank = [1, "always"]
signed-off-by = [2, "always", "Signed-off-by:"]
)");
  EXPECT_EQ(contract.language, Language::kEnglish);
  EXPECT_FALSE(contract.default_ignores);
  EXPECT_EQ(Keywords(contract), (std::vector<std::string>{"feat", "build"}));
  EXPECT_EQ(contract.types[0].description, "A new feature");
  // A type given without a description keeps an empty one; no stock description for build is
  // filled in.
  EXPECT_EQ(contract.types[1].description, "");
  EXPECT_EQ(contract.scopes.list, (std::vector<std::string>{"api", "web", "新功能"}));
  EXPECT_FALSE(contract.scopes.other);
  EXPECT_FALSE(contract.scopes.required);
  EXPECT_EQ(contract.limits.header, 72u);
  EXPECT_EQ(contract.limits.body_line, 100u);
  EXPECT_EQ(contract.closes_prefix, "Closes ");
  EXPECT_TRUE(contract.breaking_bang);

  EXPECT_EQ(contract.rule(RuleId::kTypeEnum).words, (std::vector<std::string>{"feat", "build"}));
  // other = false closes the list: the listed scopes become the words of scope-enum, at error
  // level.
  EXPECT_EQ(contract.rule(RuleId::kScopeEnum).level, Level::kError);
  EXPECT_EQ(contract.rule(RuleId::kScopeEnum).words, contract.scopes.list);
  // required = false switches scope-empty off, where the default contract has it as an error.
  EXPECT_EQ(contract.rule(RuleId::kScopeEmpty).level, Level::kOff);
  const CommitlintRule& header = contract.rule(RuleId::kHeaderMaxLength);
  EXPECT_EQ(header.level, Level::kError);
  EXPECT_EQ(header.length, 72u);
  // A limit from [limits] is counted in display columns. The same rule read from a commitlint
  // configuration has in_columns false, so the two sources must not be mixed up when the rule is
  // applied.
  EXPECT_TRUE(header.in_columns);
  EXPECT_EQ(contract.rule(RuleId::kBodyMaxLineLength).length, 100u);
  const CommitlintRule& stop = contract.rule(RuleId::kSubjectFullStop);
  EXPECT_EQ(stop.level, Level::kError);
  // The triple [2, "never", "."] maps to three fields: 2 becomes kError, "never" sets this flag,
  // and "." becomes the text. In the same way the 1 of body-leading-blank becomes kWarning.
  EXPECT_TRUE(stop.never);
  EXPECT_EQ(stop.text, ".");
  EXPECT_EQ(contract.rule(RuleId::kBodyLeadingBlank).level, Level::kWarning);
  // A rule that is recognised but cannot be checked leads to a note and the file is still
  // accepted. A rule name that is not recognised, such as body-maximum in the table further down,
  // is refused instead.
  EXPECT_EQ(contract.notes,
            std::vector<std::string>{"rule signed-off-by cannot be honoured; it is not checked"});
}

// Changing the language must leave the keywords and their order alone and swap just the
// descriptions.
TEST(CcommitTomlTest, EnglishWithoutTypesDescribesTheEightInEnglish) {
  const Contract contract = Read("language = \"en\"\n");
  EXPECT_EQ(Keywords(contract), Keywords(DefaultContract()));
  EXPECT_EQ(contract.types[0].description, "A new feature");
}

// The result is either a contract or an error, so a file with one bad value yields no contract
// built from its good lines.
TEST(CcommitTomlTest, EveryProblemIsOneLineWithItsPlaceAndNothingIsHalfApplied) {
  // One text with one mistake, and the message it must give word for word.
  struct Case {
    std::string text;
    std::string failure;  // after ".ccommit.toml:"
  };
  const Case cases[] = {
      // Syntax, as the parser words it.
      {"language = \n", "1:12: Error while parsing key-value pair: expected value, saw '\\n'"},
      // Keys that mean nothing, wherever they are.
      {"langauge = \"en\"\n", "1:1: unknown key \"langauge\" at the top"},
      {"[scopes]\nlist = []\nrequird = true\n", "3:1: unknown key \"requird\" in [scopes]"},
      {"[[types]]\nkeyword = \"x\"\ndesc = \"y\"\n", "3:1: unknown key \"desc\" in [[types]]"},
      {"[limits]\nsubject = 50\n", "2:1: unknown key \"subject\" in [limits]"},
      {"[footer]\nprefix = \"x\"\n", "2:1: unknown key \"prefix\" in [footer]"},
      {"[breaking]\nbangs = true\n", "2:1: unknown key \"bangs\" in [breaking]"},
      // Values of the wrong kind or out of range.
      {"language = 1\n", "1:12: expected a string, found an integer"},
      {"language = \"fr\"\n", "1:12: the language is \"zh\" or \"en\""},
      {"default_exemptions = \"no\"\n", "1:22: expected a boolean, found a string"},
      {"types = \"feat\"\n", "1:9: expected a list, found a string"},
      {"scopes = [\"a\"]\n", "1:10: expected a table, found a list"},
      {"[scopes]\nother = \"yes\"\n", "2:9: expected a boolean, found a string"},
      {"[limits]\nheader = 0\n", "2:10: 0 is not from 1 to 10000"},
      {"[limits]\nbody_line = -1\n", "2:13: -1 is not from 1 to 10000"},
      {"[limits]\nheader = 1.5\n", "2:10: expected an integer, found a decimal number"},
      {"[limits]\nheader = 10\n", "1:1: a header limit of 10 columns leaves no room after the widest type"},
      // refactor: x is 11 columns; with the "!" of a breaking change, 12.
      {"[breaking]\nbang = true\n[limits]\nheader = 11\n",
       "3:1: a header limit of 11 columns leaves no room after the widest type"},
      // Types and scopes that could not stand in a header.
      {"types = []\n", "1:9: types lists no type"},
      {"[[types]]\ndescription = \"x\"\n", "1:1: a type without a keyword"},
      {"[[types]]\nkeyword = \"new feat\"\n", "2:11: \"new feat\" holds white space"},
      {"[[types]]\nkeyword = \"feat:\"\n", "2:11: \"feat:\" holds \":\", which cannot stand in a header there"},
      {"[[types]]\nkeyword = \"\"\n", "2:11: an empty word"},
      {"[[types]]\nkeyword = \"a\"\n[[types]]\nkeyword = \"a\"\n", "4:11: the type a is listed twice"},
      {"[[types]]\nkeyword = \"a\"\ndescription = \"bell\\u0007\"\n",
       "3:15: \"bell\\a\" holds a character that cannot be shown"},
      {"[scopes]\nlist = [\"a,b\"]\n", "2:9: \"a,b\" holds \",\", which cannot stand in a header there"},
      {"[scopes]\nlist = [\"a\", \"a\"]\n", "2:14: the scope a is listed twice"},
      {"[scopes]\nother = false\n", "1:1: a scope is required, but the list is empty and other text is refused"},
      {"[footer]\ncloses_prefix = \"a\\nb\"\n", "2:17: \"a\\nb\" holds a character that cannot be shown"},
      // Rules.
      {"[rules]\nbody-maximum = [2, \"always\", 1]\n", "2:1: unknown rule \"body-maximum\""},
      {"[rules]\ntype-enum = [2, \"always\", [\"a\"]]\n",
       "2:1: type-enum is set by [[types]], [scopes] or [limits]"},
      {"[rules]\nheader-max-length = [2, \"always\", 50]\n",
       "2:1: header-max-length is set by [[types]], [scopes] or [limits]"},
      {"[rules]\nsubject-empty = 2\n", "2:17: expected a list, found an integer"},
      {"[rules]\nsubject-empty = [3, \"never\"]\n", "2:18: 3 is not from 0 to 2"},
      {"[rules]\nsubject-empty = [2]\n", "2:17: subject-empty needs \"always\" or \"never\" after its level"},
      {"[rules]\nsubject-empty = [2, \"sometimes\"]\n",
       "2:21: expected \"always\" or \"never\", found \"sometimes\""},
      {"[rules]\nsubject-empty = [2, \"never\", 1, 2]\n",
       "2:17: subject-empty must be [level, \"always\" or \"never\"] or [level, \"always\" or \"never\", value]"},
      {"[rules]\nsubject-max-length = [2, \"always\"]\n", "2:22: subject-max-length needs a value"},
      {"[rules]\nsubject-case = [2, \"always\", \"title-case\"]\n", "2:30: unknown case \"title-case\""},
      {"[rules]\nsubject-case = [2, \"always\", 1]\n", "2:30: expected a case or a list of cases, found an integer"},
      {"[rules]\nscope-case = [1, \"always\", [\"lower-case\", 2]]\n", "2:43: expected a string, found an integer"},
  };
  for (const Case& c : cases) {
    // Calls the reader itself, since Read would record the expected failure as a test failure.
    const Expected<Contract> contract = ReadCcommitToml(".ccommit.toml", c.text);
    // Stops at the first text that is wrongly accepted, because error() is meant for a failed
    // result; the text is printed to tell which case it was.
    ASSERT_FALSE(contract.ok()) << c.text;
    // A wrong message does not end the loop, so one run shows the mismatches of the remaining
    // cases too.
    EXPECT_EQ(contract.error().text(), ".ccommit.toml:" + c.failure) << c.text;
  }
}

TEST(CcommitTomlTest, ARuleThatIsOffNeedsNoValueAndAFileOverTheCapIsRefused) {
  // Level 0 may stand alone or with "always" and no value. At level 2, subject-max-length without
  // a value is an error, as the table above shows.
  const Contract contract = Read("[rules]\nsubject-max-length = [0]\nbody-case = [0, \"always\"]\n");
  EXPECT_EQ(contract.rule(RuleId::kSubjectMaxLength).level, Level::kOff);
  EXPECT_TRUE(contract.notes.empty());

  // A comment line of the cap's length: the cap is passed on the second line.
  const std::string big = "#" + std::string(kMaxFileBytes - 2, 'x') + "\nab";
  const Expected<Contract> refused = ReadCcommitToml("f", big);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().text(), "f:2:1: the file is larger than 1048576 bytes");
  // Without its last two bytes the text is exactly as long as the cap and must be accepted: the
  // limit is inclusive.
  EXPECT_TRUE(ReadCcommitToml("f", big.substr(0, big.size() - 2)).ok());
}

}  // namespace
