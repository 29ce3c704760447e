// WordNet's licence, which must go with every copy of the dictionary.
#pragma once

#include <string>
#include <vector>

namespace makedict {

// The text of "License: WordNet3.0" from a Debian copyright file, as paragraphs.
std::vector<std::string> readLicence(const std::string& copyrightPath);

} // namespace makedict
