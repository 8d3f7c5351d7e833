/*
 * Scans the constant table in order; returned pointers never dangle.
 */
#include "message/catalogue.h"

const CommitType* CommitTypeNamed(std::string_view keyword) {
  for (const CommitType& type : CommitTypes) {
    if (type.Name == keyword) return &type;
  }
  return nullptr;
}
