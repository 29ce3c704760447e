// mergeTranslations. The word list is read once into an index that gives, for each headword, the
// first list line whose English word matches, so the merge takes linear time in the two files.
#include "dictionary/translationmerge.h"

#include "dictionary/dictionarylines.h"
#include "platform/charcase.h"
#include "platform/textfile.h"
#include "platform/trim.h"

#include <optional>
#include <string_view>
#include <unordered_map>

namespace {

const std::string kSourceName = "data2.txt";
const std::string kListName = "soveldata/english-spanish.txt";
const std::string kTargetName = "data4.txt";
constexpr int kLinesPerEventStep = 1000;

// The word list as the search sees it: for each English word, lowered for A to Z, the
// translation of the first line that holds it. A line without a tab has the empty English word
// and its whole trimmed text as translation; empty lines are skipped.
class WordListIndex {
public:
    // Reads every line the search would meet when it runs to the end of the list: at least one
    // read, then on until the end-of-file test holds.
    explicit WordListIndex(TextFile& list) {
        do {
            const std::string line = list.readLine();
            if (line.empty())
                continue;
            const size_t tab = line.find('\t');
            const std::string_view english = tab == std::string::npos
                                                 ? std::string_view()
                                                 : std::string_view(line).substr(0, tab);
            const std::string_view translation = tab == std::string::npos
                                                     ? std::string_view(line)
                                                     : std::string_view(line).substr(tab + 1);
            m_first.try_emplace(lowerAz(std::string(trimText(english))), trimText(translation));
        } while (!list.eof());
    }

    // The translation for a headword (lowered for A to Z, not trimmed), or null.
    const std::string* find(const std::string& headword) const {
        const auto it = m_first.find(lowerAz(headword));
        return it == m_first.end() ? nullptr : &it->second;
    }

private:
    std::unordered_map<std::string, std::string> m_first;
};

} // namespace

void mergeTranslations(Runtime& runtime,
                       const std::function<void(const std::string&)>& setInputLine) {
    TextFile source;
    TextFile list;
    TextFile target;
    source.openRead(kSourceName);
    list.openRead(kListName);
    target.rewrite(kTargetName); // the old "data4.txt" stays until the new one is complete
    // Lines collect in the file's buffer: a write failure (a full disk) shows on a later line or
    // at the close, not on the line that met it; flushing each line would cost a system call per
    // line of a 1.5-million-line text.
    target.setFlushEachLine(false);

    bool pending = false;
    std::string remembered;
    std::optional<WordListIndex> index; // read at the first headword: a text without any
                                        // separator never reads the list
    int linesSinceEvents = 0;
    do {
        const std::string line = source.readLine();
        // Only an exact separator writes the pending translation; one with blanks around it
        // starts an entry below all the same, which drops the translation.
        if (pending && line == kEntrySeparator) {
            target.writeLine("");
            target.writeLine("SPANISH: " + remembered);
            pending = false;
        }
        target.writeLine(line);
        if (++linesSinceEvents == kLinesPerEventStep) {
            linesSinceEvents = 0;
            runtime.runPendingEvents();
        }
        if (trimText(line) == kEntrySeparator) {
            const std::string headword = source.readLine(); // "" when the text ends here
            target.writeLine(headword);
            pending = false;
            if (!index)
                index.emplace(list);
            if (const std::string* translation = index->find(headword)) {
                remembered = *translation;
                pending = true;
            }
            runtime.runPendingEvents(); // once after every headword too
        }
    } while (!source.eof());

    target.close();
    list.close();
    source.close();
    setInputLine("completed");
}
