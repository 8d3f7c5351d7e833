#include "app/session_contract.h"

#include "contract/find.h"

#include <string_view>

Expected<Contract> LoadSessionContract() {
  Expected<ConfigPlaces> places = PlacesOfThisProcess();
  if (!places.ok()) return places.error();
  return FindContract(places.value());
}

namespace {

// The length of the run of digits at the start of text.
size_t DigitsAt(std::string_view text) {
  size_t count = 0;
  while (count < text.size() && text[count] >= '0' && text[count] <= '9') ++count;
  return count;
}

}  // namespace

bool IsProblemInFile(const Error& failure) {
  const std::string_view text = failure.text();
  for (size_t colon = text.find(':'); colon != std::string_view::npos; colon = text.find(':', colon + 1)) {
    std::string_view rest = text.substr(colon + 1);
    const size_t line = DigitsAt(rest);
    if (line == 0 || rest.substr(line, 1) != ":") continue;
    rest.remove_prefix(line + 1);
    const size_t column = DigitsAt(rest);
    if (column > 0 && rest.substr(column).starts_with(": ")) return true;
  }
  return false;
}

std::string NotesText(const Contract& contract) {
  std::string text;
  for (const std::string& note : contract.notes) text.append(note).append("\n");
  return text;
}
