/*
 * Loads the contract from the places that apply to this process, and derives the language choice
 * and printable notes from it.
 */
#include "app/session_contract.h"

#include "contract/find.h"

Expected<Contract> LoadSessionContract(bool* file_fault) {
  *file_fault = false;
  Expected<ConfigPlaces> places = PlacesOfThisProcess();
  // The flag is still false here, so LoadContract exits with 1, not 2.
  if (!places.ok()) return places.error();
  return FindContract(places.value(), file_fault);
}

bool EnglishHere() {
  bool file_fault = false;
  const Expected<Contract> contract = LoadSessionContract(&file_fault);
  // A failed load counts as not English and its error is dropped, so -install-hooks still runs.
  return contract.ok() && contract.value().language == Language::kEnglish;
}

std::string NotesText(const Contract& contract) {
  std::string text;
  for (const std::string& note : contract.notes) text.append(note).append("\n");
  return text;
}
