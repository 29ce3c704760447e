// WordNet's licence notice, taken from the Debian copyright file of the WordNet package.
#include "tools/make-dictionary/licence.h"

#include "platform/exception.h"
#include "tools/sourcetext.h"

namespace makedict {

std::vector<std::string> readLicence(const std::string& copyrightPath) {
    std::vector<std::string> paragraphs;
    bool inLicence = false;
    std::string paragraph;
    for (const std::string& line : sourcetext::splitLines(sourcetext::readFile(copyrightPath))) {
        if (!inLicence) {
            inLicence = line == "License: WordNet3.0";
            continue;
        }
        if (line.empty() || line[0] != ' ')
            break;
        std::string text = sourcetext::trimBlanks(line);
        if (text == ".") {
            paragraphs.push_back(paragraph);
            paragraph.clear();
            continue;
        }
        // A word hyphenated across two lines of the notice is joined again.
        if (!paragraph.empty() && paragraph.back() != '-')
            paragraph += ' ';
        paragraph += text;
    }
    if (!paragraph.empty())
        paragraphs.push_back(paragraph);
    if (paragraphs.empty())
        throw Exception("No WordNet licence in " + copyrightPath);
    // The notice joins sentences with two blanks; one reads the same and wraps better.
    for (std::string& p : paragraphs)
        for (size_t at; (at = p.find("  ")) != std::string::npos;)
            p.erase(at, 1);
    return paragraphs;
}

} // namespace makedict
