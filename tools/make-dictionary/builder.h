// Builds the program's dictionary text from WordNet's database files, the hand-written entries for
// English function words and given names, and WordNet's licence: one entry per headword, senses
// grouped by part of speech, plus entries for inflected forms that the lookup's suffix rules cannot
// reach. The generator's interface: the WordNet reader (wordnet.*), the inflection rules
// (inflection.*) and the forms made with them (forms.*) are its own parts; builder.cpp holds the
// build's stages.
#pragma once

#include "tools/make-dictionary/entryfiles.h"
#include "tools/make-dictionary/licence.h"

#include <string>
#include <vector>

namespace makedict {

inline constexpr const char* kAboutHeadword = "about this dictionary";
inline constexpr const char* kLicenceNotice =
    "WordNet 3.0 Copyright 2006 by Princeton University. All rights reserved.";

struct BuildStats {
    size_t lemmas = 0;      // WordNet lemmas
    size_t handWritten = 0; // hand-written entries: function words, given names
    size_t formEntries = 0; // entries made for inflected forms
    size_t formLines = 0;   // form notes added to existing entries
};

// The whole dictionary as lines, separators included, ready for the check and for writing.
// handWritten: our own entries (see mergeEntries); their lines come before WordNet's senses.
std::vector<std::string> buildDictionary(const std::string& wordnetDir,
                                         const std::vector<Entry>& handWritten,
                                         const std::vector<std::string>& licence,
                                         BuildStats* stats = nullptr);

} // namespace makedict
