// The translation merge: the maker's command that copies the dictionary text "data2.txt" to
// "data4.txt", closing every entry whose headword the bilingual list
// "soveldata/english-spanish.txt" knows with an empty line and "SPANISH: <translation>".
// The hidden "build" menu item of the main window and `sovel-data merge-translations` run it.
#pragma once

#include "platform/runtime.h"

#include <functional>
#include <string>

// Works in the current working directory. Failures throw InOutError and stop the merge where
// they happen: a missing "data2.txt" or word list gives "File not found", a missing "soveldata"
// folder "Invalid filename", both before "data4.txt" is created. On success setInputLine is
// called with "completed". Pending window events are run through runtime every 1000 lines
// and after each headword, so the window stays responsive and other handlers may run nested.
void mergeTranslations(Runtime& runtime,
                       const std::function<void(const std::string&)>& setInputLine);
