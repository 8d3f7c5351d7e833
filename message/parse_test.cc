/*
 * Checks the message parser by flattening each result into one string and comparing that with the
 * expected one, so a mismatch shows the whole parse at once. FooterStartOf is also tested
 * directly, for line forms it takes and refuses.
 */
#include "message/parse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Leaves out parts that are empty or unset, and the type to subject group when the header is not
// shaped, so an unexpected part fails the comparison as well.
std::string Describe(const ParsedMessage& p) {
  std::string text = "[" + p.header + "]";
  if (p.shaped) {
    text += " type=" + p.type + (p.scope ? " scope=" + *p.scope : "") + (p.bang ? " !" : "") +
            " subject=" + p.subject;
  }
  if (!p.body.empty()) text += " body=" + p.body;
  for (const MessageFooter& f : p.footers) text += " {" + f.token + "=" + f.value + "}";
  if (p.closes) text += " closes=" + *p.closes;
  return text;
}

TEST(ParseMessage, PartsOfTheLayout) {
  struct Case {
    std::string message;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"", "[]"},
      {"feat(parser): add -check\n", "[feat(parser): add -check] type=feat scope=parser subject=add -check"},
      {"fix!: drop it", "[fix!: drop it] type=fix ! subject=drop it"},
      {"fix(a)!:  x ", "[fix(a)!:  x] type=fix scope=a ! subject=x"},
      {"not a header\n\nbody", "[not a header] body=body"},
      {"feat(a): s (b): t", "[feat(a): s (b): t] type=feat scope=a subject=s (b): t"},
      {"feat(a): s\n\nline one\nline two\n\nsecond paragraph\n\nBREAKING CHANGE: gone\n\n"
       "Closes fix #1, #2\n",
       "[feat(a): s] type=feat scope=a subject=s body=line one\nline two\n\nsecond paragraph "
       "{BREAKING CHANGE=gone} closes=#1, #2"},
      // The breaking-change text on the lines below the bare token.
      {"feat: s\n\nBREAKING CHANGE:\nthe API\nis gone\nReviewed-by: Z\nRefs #3",
       "[feat: s] type=feat subject=s {BREAKING CHANGE=the API\nis gone} {Reviewed-by=Z} {Refs=#3}"},
      {"feat: s\n\nBREAKING-CHANGE: x", "[feat: s] type=feat subject=s {BREAKING-CHANGE=x}"},
      // A footer paragraph followed by a paragraph that is not one is body.
      {"feat: s\n\nNote: this\n\nmore text", "[feat: s] type=feat subject=s body=Note: this\n\nmore text"},
      // Comment lines and the scissors line go.
      {"# comment\nfix: s\n# ------------------------ >8 ------------------------\nBREAKING CHANGE: x",
       "[fix: s] type=fix subject=s"},
  };
  // "Refs #3" survives this prefix, because only a line that begins with "#" is a comment.
  const std::vector<std::string> hash = {"#"};
  for (const Case& c : cases) {
    EXPECT_EQ(Describe(ParseMessage(c.message, "Closes fix ", hash)), c.expected) << c.message;
  }
}

// The same line is the closed-issues line under one prefix and an ordinary footer under the other,
// as "Closes #4" does not start with "Closes fix ".
TEST(ParseMessage, ClosesPrefixIsTheContracts) {
  EXPECT_EQ(Describe(ParseMessage("fix: s\n\nCloses #4", "Closes ")), "[fix: s] type=fix subject=s closes=#4");
  EXPECT_EQ(Describe(ParseMessage("fix: s\n\nCloses #4", "Closes fix ")),
            "[fix: s] type=fix subject=s {Closes=#4}");
}

TEST(FooterStartOf, Forms) {
  EXPECT_TRUE(FooterStartOf("Signed-off-by: A <a@b>"));
  EXPECT_TRUE(FooterStartOf("Fixes #12"));
  EXPECT_TRUE(FooterStartOf("BREAKING CHANGE:")->breaking);
  // Without the space the breaking form is refused, and the general scan then stops after
  // "BREAKING", where neither ": " nor " #" follows.
  EXPECT_FALSE(FooterStartOf("BREAKING CHANGE:x"));
  EXPECT_FALSE(FooterStartOf("Two words: x"));
  EXPECT_FALSE(FooterStartOf("-x: y"));
  EXPECT_FALSE(FooterStartOf("Token:"));
}

}  // namespace
