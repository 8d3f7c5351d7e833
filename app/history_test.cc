/*
 * Checks where the history file goes, which lines are taken in, what is forgotten, and that
 * written text reads back the same. The first three tests work in memory only. The last one saves
 * and loads under a temporary home directory, because file modes and the size limit show only on a
 * real file system.
 */
#include "app/history.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Answers = std::vector<std::string>;

TEST(FindHistoryPlace, PrefersAnAbsoluteStateHomeThenAnAbsoluteHome) {
  struct Case {
    const char* xdg;
    const char* home;
    Answers directories;
    std::string file;
  };
  // An empty or relative variable counts as unset: "relative" falls back to /h, while "h" alone
  // gives no place at all.
  const Case cases[] = {
      {"/s", "/h", {"/s", "/s/ccommit"}, "/s/ccommit/history"},
      {nullptr, "/h", {"/h/.local", "/h/.local/state", "/h/.local/state/ccommit"},
       "/h/.local/state/ccommit/history"},
      {"relative", "/h", {"/h/.local", "/h/.local/state", "/h/.local/state/ccommit"},
       "/h/.local/state/ccommit/history"},
      {"", "", {}, ""},
      {nullptr, "h", {}, ""},
      {nullptr, nullptr, {}, ""},
  };
  for (const Case& c : cases) {
    const HistoryPlace place = FindHistoryPlace(c.xdg, c.home);
    // Streaming a null char pointer is not allowed, hence the substitute text.
    EXPECT_EQ(place.directories, c.directories) << (c.xdg ? c.xdg : "(unset)");
    EXPECT_EQ(place.file, c.file) << (c.xdg ? c.xdg : "(unset)");
  }
}

TEST(AnswerHistory, KeepsWellFormedLinesOnlyAndNothingATerminalTakesForAControl) {
  AnswerHistory history(3);
  // The pairs at the edges matter most: "1" has no space and "1 " has an empty answer, so both go;
  // the x answer is one byte over the limit and goes, the y answer is exactly at it and stays.
  history.Parse(
      "1 feat\n"
      "2 解析器\n"
      "2 with  inner  spaces\n"
      "0 no question zero\n"
      "4 no fourth question\n"
      "+1 sign\n"
      "1x bad number\n"
      " 1 leading space\n"
      "1\n"
      "1 \n"
      "3 escape \x1b[31m red\n"
      "3 tab\there\n"
      "3 carriage return\r\n"
      "3 delete \x7f\n"
      "3 C1 as UTF-8 \xc2\x9b" "31m\n"
      "3 \xff invalid UTF-8 is shown by the editor\n"
      "3 " + std::string(kHistoryMaxAnswer + 1, 'x') + "\n" +
      "3 " + std::string(kHistoryMaxAnswer, 'y') + "\n"
      "1 fix");  // the last line may lack its line feed
  EXPECT_EQ(history.For(0), (Answers{"feat", "fix"}));
  EXPECT_EQ(history.For(1), (Answers{"解析器", "with  inner  spaces"}));
  EXPECT_EQ(history.For(2), (Answers{"\xff invalid UTF-8 is shown by the editor",
                                     std::string(kHistoryMaxAnswer, 'y')}));
}

TEST(AnswerHistory, KeepsTheNewestDistinctAnswersAndReadsBackWhatItWrites) {
  AnswerHistory history(2);
  // With a cap of 50 this adds a0 to a54, so a0 to a4 drop out and a5 becomes the oldest.
  for (size_t i = 0; i < kHistoryPerQuestion + 5; ++i) history.Add(1, "a" + std::to_string(i));
  // The older a10 is removed first, so the size stays 50 and a5 is not pushed out.
  history.Add(1, "a10");  // again: now the newest, once
  history.Add(0, "docs");
  // Written out, this answer would become two lines, so Add must refuse it.
  history.Add(0, "bad\nline");
  const std::vector<std::string>& kept = history.For(1);
  ASSERT_EQ(kept.size(), kHistoryPerQuestion);
  EXPECT_EQ(kept.front(), "a5");
  EXPECT_EQ(kept.back(), "a10");
  EXPECT_EQ(std::count(kept.begin(), kept.end(), "a10"), 1);
  EXPECT_EQ(history.For(0), Answers{"docs"});

  AnswerHistory read_back(2);
  read_back.Parse(history.Format());
  EXPECT_EQ(read_back.For(0), history.For(0));
  EXPECT_EQ(read_back.For(1), history.For(1));
}

TEST(AnswerHistory, IsSavedPrivatelyAndATooLargeFileIsNoHistory) {
  // mkdtemp writes the final name over the X's, so this must be a writable array.
  char pattern[] = "/tmp/ccommit-history-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string home = pattern;
  const HistoryPlace place = FindHistoryPlace(nullptr, home.c_str());
  AnswerHistory history(2);
  history.Add(1, "scope");
  SaveHistory(place, history);
  struct stat status;
  ASSERT_EQ(stat(place.file.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  ASSERT_EQ(stat(place.directories.back().c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u);
  EXPECT_EQ(LoadHistory(place, 2).For(1), Answers{"scope"});

  // The saved line at the start is still well formed. An empty result therefore shows that the
  // size refuses the whole file, not that Parse skipped one bad line.
  std::ofstream(place.file, std::ios::app) << std::string(kHistoryMaxFile, 'x');
  EXPECT_EQ(LoadHistory(place, 2).For(1), Answers{});
  fs::remove_all(home);
}

}  // namespace
