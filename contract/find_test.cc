/*
 * Runs FindContract against real files in a temporary directory. The places are filled in by hand,
 * so the environment of whoever runs the tests has no influence, except in the last test, which
 * asks for the process's own. Results are told apart by the source path and the first type's
 * keyword, and failures by their exact text. The fixture makes a new tree for each test, and the
 * table-driven test renews it for each case as well.
 */
#include "contract/find.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A directory tree: outer/ holds repo/ (a work tree, with sub/dir/ inside) and home/.
class FindContractTest : public ::testing::Test {
 protected:
  // mkdtemp writes the chosen name over the X's, so pattern has to be a writable array. The
  // canonical path resolves links in the temporary directory's own path, leaving only the links a
  // test makes.
  void SetUp() override {
    char pattern[] = "/tmp/ccommit-find-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    outer_ = fs::canonical(pattern).string();
    fs::create_directories(outer_ + "/repo/sub/dir");
    fs::create_directories(outer_ + "/home");
  }
  // Removing a tree that is already gone is no error for remove_all.
  void TearDown() override { fs::remove_all(outer_); }

  // Makes the parent directories first, so a test can name a nested file directly. The stream is a
  // temporary and closes at the end of its statement, so the text is on disk before FindContract
  // reads it.
  void Write(const std::string& name, const std::string& text) {
    fs::create_directories(fs::path(outer_ + "/" + name).parent_path());
    std::ofstream(outer_ + "/" + name) << text;
  }

  std::string outer_;
};

// Each case gives every candidate file a different keyword where several compete, so the first
// type shows which file was really used.
TEST_F(FindContractTest, TheTeamsFilesComeFirstThenTheUsersThenTheDefault) {
  const std::string user_toml = "[[types]]\nkeyword = \"user\"\n";
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // name below outer, text
    std::string xdg;                                         // below outer, or as given
    std::string source;                                      // below outer; "" for the default
    std::string first_type;
  };
  // The "feat" cases cover both the default and config-conventional; the source path tells these
  // two apart.
  const Case cases[] = {
      {"nothing", {{"repo/.git/HEAD", ""}}, "", "", "feat"},
      {"the user's file under XDG_CONFIG_HOME",
       {{"repo/.git/HEAD", ""}, {"xdg/ccommit/config.toml", user_toml}}, "xdg",
       "xdg/ccommit/config.toml", "user"},
      {"the user's file under HOME without XDG_CONFIG_HOME",
       {{"repo/.git/HEAD", ""}, {"home/.config/ccommit/config.toml", user_toml}}, "",
       "home/.config/ccommit/config.toml", "user"},
      {"a relative XDG_CONFIG_HOME is ignored",
       {{"repo/.git/HEAD", ""}, {"home/.config/ccommit/config.toml", user_toml}}, "=xdg",
       "home/.config/ccommit/config.toml", "user"},
      {"the work tree's .ccommit.toml before the user's",
       {{"repo/.git/HEAD", ""},
        {"repo/.ccommit.toml", "[[types]]\nkeyword = \"team\"\n"},
        {"repo/.commitlintrc.json", "{}"},
        {"xdg/ccommit/config.toml", user_toml}},
       "xdg", "repo/.ccommit.toml", "team"},
      {"commitlint's file before the user's",
       {{"repo/.git/HEAD", ""},
        {"repo/.commitlintrc.yml", "rules:\n  type-enum: [2, always, [lint]]\n"},
        {"xdg/ccommit/config.toml", user_toml}},
       "xdg", "repo/.commitlintrc.yml", "lint"},
      {"package.json without the key is passed over",
       {{"repo/.git/HEAD", ""},
        {"repo/package.json", "{\"name\": \"x\"}"},
        {"repo/.commitlintrc.json", "{\"rules\": {\"type-enum\": [2, \"always\", [\"json\"]]}}"}},
       "", "repo/.commitlintrc.json", "json"},
      {"package.json with the key first",
       {{"repo/.git/HEAD", ""},
        {"repo/package.json", "{\"commitlint\": {\"rules\": {\"type-enum\": [2, \"always\", [\"pkg\"]]}}}"},
        {"repo/.commitlintrc", "rules:\n  type-enum: [2, always, [rc]]\n"}},
       "", "repo/package.json", "pkg"},
      {".commitlintrc before .commitlintrc.yaml",
       {{"repo/.git/HEAD", ""},
        {"repo/.commitlintrc", "rules:\n  type-enum: [2, always, [rc]]\n"},
        {"repo/.commitlintrc.yaml", "rules:\n  type-enum: [2, always, [yaml]]\n"}},
       "", "repo/.commitlintrc", "rc"},
      {"a JavaScript config gives config-conventional",
       {{"repo/.git/HEAD", ""}, {"repo/commitlint.config.js", "module.exports = {}"}}, "",
       "repo/commitlint.config.js", "feat"},
      {"a .git file marks a linked work tree",
       {{"repo/.git", "gitdir: /elsewhere\n"}, {"repo/.ccommit.toml", "[[types]]\nkeyword = \"linked\"\n"}},
       "", "repo/.ccommit.toml", "linked"},
      {"a file above the work tree is not read",
       {{"repo/.git/HEAD", ""}, {".ccommit.toml", "[[types]]\nkeyword = \"above\"\n"}}, "", "",
       "feat"},
      {"outside a work tree only the user's file",
       {{".ccommit.toml", "[[types]]\nkeyword = \"above\"\n"}, {"xdg/ccommit/config.toml", user_toml}},
       "xdg", "xdg/ccommit/config.toml", "user"},
  };
  for (const Case& c : cases) {
    // The framework has already called SetUp once, so that tree is removed before another is made;
    // the last case's tree is left to the framework's own TearDown.
    TearDown();  // a fresh tree for each case
    SetUp();
    for (const auto& [name, text] : c.files) Write(name, text);
    ConfigPlaces places;
    // Two levels below the root, so each case also exercises the walk upwards: sub/dir, sub, then
    // repo.
    places.start = outer_ + "/repo/sub/dir";
    places.home = outer_ + "/home";
    // Empty stays empty, "=xdg" becomes the relative path "xdg", and "xdg" becomes the absolute
    // path below outer_.
    places.xdg_config_home = c.xdg.empty() ? "" : c.xdg[0] == '=' ? c.xdg.substr(1) : outer_ + "/" + c.xdg;
    const Expected<Contract> contract = FindContract(places);
    ASSERT_TRUE(contract.ok()) << c.name << ": " << contract.error().text();
    EXPECT_EQ(contract.value().source, c.source.empty() ? "" : outer_ + "/" + c.source) << c.name;
    EXPECT_EQ(contract.value().types.at(0).keyword, c.first_type) << c.name;
  }
}

TEST_F(FindContractTest, AJavaScriptConfigIsNamedAndTheWorkTreesLinksAreNotFollowed) {
  Write("repo/.git/HEAD", "");
  Write("repo/.commitlintrc.ts", "export default {}");
  ConfigPlaces places;
  places.start = outer_ + "/repo";
  Expected<Contract> contract = FindContract(places);
  ASSERT_TRUE(contract.ok());
  // Compares the whole list, so an additional note would fail the test too.
  EXPECT_EQ(contract.value().notes,
            std::vector<std::string>{".commitlintrc.ts cannot be honoured: it needs Node to evaluate; "
                                     "used the rules of @commitlint/config-conventional instead"});
  // This limit comes from the substitute rules; the default contract has 0 here.
  EXPECT_EQ(contract.value().limits.header, 100u);

  // A link in the work tree could make a cloned repository read any file: refused. The
  // user's own file may be a link.
  Write("secret", "[[types]]\nkeyword = \"secret\"\n");
  // The target is a valid configuration that the last part of this test reads successfully, so the
  // failure here is due to the link and not to the text.
  fs::create_symlink(outer_ + "/secret", outer_ + "/repo/.ccommit.toml");
  contract = FindContract(places);
  ASSERT_FALSE(contract.ok());
  EXPECT_EQ(contract.error().text(),
            "open " + outer_ + "/repo/.ccommit.toml: too many levels of symbolic links");
  // Both files must go, or the search would end in the work tree and never reach the user's link.
  fs::remove(outer_ + "/repo/.ccommit.toml");
  fs::remove(outer_ + "/repo/.commitlintrc.ts");
  fs::create_directories(outer_ + "/xdg/ccommit");
  fs::create_symlink(outer_ + "/secret", outer_ + "/xdg/ccommit/config.toml");
  places.xdg_config_home = outer_ + "/xdg";
  contract = FindContract(places);
  ASSERT_TRUE(contract.ok()) << contract.error().text();
  EXPECT_EQ(contract.value().types.at(0).keyword, "secret");
}

// The user's file is there so that a search which went past the broken one would have somewhere to
// go.
TEST_F(FindContractTest, AFailureNamesTheFileAndNoOtherFileIsTried) {
  Write("repo/.git/HEAD", "");
  Write("repo/.ccommit.toml", "[limits]\nheader = \"72\"\n");
  Write("xdg/ccommit/config.toml", "");
  ConfigPlaces places;
  places.start = outer_ + "/repo/sub";
  places.xdg_config_home = outer_ + "/xdg";
  const Expected<Contract> contract = FindContract(places);
  ASSERT_FALSE(contract.ok());
  EXPECT_EQ(contract.error().text(),
            outer_ + "/repo/.ccommit.toml:2:10: expected an integer, found a string");
}

TEST_F(FindContractTest, AFileOverTheCapIsRefusedButABigPackageJsonOnlyWithTheKey) {
  Write("repo/.git/HEAD", "");
  // 2 MiB of spaces takes a file over the 1048576-byte limit without changing its meaning, since
  // JSON allows white space after the value.
  const std::string padding(2 * 1024 * 1024, ' ');
  Write("repo/package.json", "{\"name\": \"x\"}" + padding);
  ConfigPlaces places;
  places.start = outer_ + "/repo";
  Expected<Contract> contract = FindContract(places);
  ASSERT_TRUE(contract.ok()) << contract.error().text();
  // An empty source means the big package.json was read, found to lack the key and passed over,
  // down to the default contract.
  EXPECT_EQ(contract.value().source, "");

  Write("repo/package.json", "{\"commitlint\": {}}" + padding);
  contract = FindContract(places);
  ASSERT_FALSE(contract.ok());
  EXPECT_EQ(contract.error().text(),
            outer_ + "/repo/package.json:1:1048577: the file is larger than 1048576 bytes");

  // The "#" turns the padding into a comment, so size is the only reason to refuse. The
  // package.json from before is still there, but .ccommit.toml is tried first. This failure comes
  // from reading, so it has no line or column.
  Write("repo/.ccommit.toml", "#" + padding);
  contract = FindContract(places);
  ASSERT_FALSE(contract.ok());
  EXPECT_EQ(contract.error().text(), "read " + outer_ + "/repo/.ccommit.toml: file too large");
}

// Leaves the two environment fields unchecked, since their values depend on where the test runs.
TEST(PlacesTest, ThisProcessStartsInItsCurrentDirectory) {
  const Expected<ConfigPlaces> places = PlacesOfThisProcess();
  ASSERT_TRUE(places.ok());
  EXPECT_EQ(places.value().start, fs::current_path().string());
}

}  // namespace
