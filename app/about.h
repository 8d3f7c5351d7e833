// The about block printed by -author.
#ifndef CCOMMIT_APP_ABOUT_H_
#define CCOMMIT_APP_ABOUT_H_

#include <string>

// The six lines of the block, each ended by a line feed.
std::string AboutText();

// Writes the block to standard output.
void Author();

#endif  // CCOMMIT_APP_ABOUT_H_
