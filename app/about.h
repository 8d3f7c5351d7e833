// The about block printed by -author, and the version line printed by -version.
#ifndef CCOMMIT_APP_ABOUT_H_
#define CCOMMIT_APP_ABOUT_H_

#include <string>

// The six lines of the block, each ended by a line feed.
std::string AboutText();

// Writes the block to standard output.
void Author();

// "ccommit <version>" and a line feed, printed by -version.
std::string VersionText();

#endif  // CCOMMIT_APP_ABOUT_H_
