#pragma once

#include <iosfwd>
#include <string>

// Cooks every JSON file of the content folder into `directory` (CookedJson's form), for the build.
// A file that does not read is left to the game to report: its old form, if any, is removed and
// one line on `err` names it. Returns 0, or 2 when a form cannot be written.
int RunCook(const std::string& directory, std::ostream& out, std::ostream& err);
