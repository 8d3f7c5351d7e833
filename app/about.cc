/*
 * Joins text macros to string literals at compile time, so each CCOMMIT_ macro used here must
 * itself expand to a string literal.
 */
#include "app/about.h"

#include "app/about_config.h"
#include "base/fd_io.h"

std::string AboutText() {
  const std::string rule(40, '-');
  std::string text;
  text += "welcome to our website " CCOMMIT_WEBSITE "\n";
  text += rule + "\n";
  text += "腾讯扣扣：" CCOMMIT_ACCOUNT "\n";
  text += "电子邮箱：" CCOMMIT_EMAIL "\n";
  text += rule + "\n";
  text += CCOMMIT_RIGHTS "\n";
  return text;
}

void Author() { WriteOut(AboutText()); }

std::string VersionText() { return "ccommit " CCOMMIT_VERSION "\n"; }
