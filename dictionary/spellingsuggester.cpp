// The "did you mean" index and its search (see spellingsuggester.h).
#include "dictionary/spellingsuggester.h"

#include "dictionary/dictionarylines.h"
#include "dictionary/suffixrules.h"
#include "platform/charcase.h"
#include "platform/filestream.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <utility>

namespace {

constexpr int kMaxLength = SpellingSuggester::kMaxLength;

// ---- Costs --------------------------------------------------------------------------------
// In eighths of a plain edit (a letter put in, left out or replaced). Omissions are the most
// common slips, so a letter the word lacks costs a little less than one it has too many.
constexpr int kPlainEdit = 8;
constexpr int kDoubledLetter = 4;  // a letter doubled or undoubled: "untill", "begining"
constexpr int kSwappedLetters = 5; // neighbours swapped: "recieve"
constexpr int kMissingVowel = 5;   // a vowel (or a silent h) the word lacks: "enviroment"
constexpr int kNearEdit = 6;       // a vowel for a vowel, an extra vowel, sound-alike letters
constexpr int kNextKey = 7;        // a key next to the one meant
constexpr int kSingularForm = 2;   // the word's singular tried in its place: "recieves"
constexpr int kSoundAlike = 4;     // one of the rewrites below

// The most a suggestion may cost: one edit in a short word, two in a longer one.
int maxCost(int length) {
    if (length <= 4)
        return kPlainEdit;
    return 2 * kPlainEdit;
}

// How much rarer words are held back: each level of the frequency list counts for this much
// against the cost (in the same quarters), so a common word beats a rare one a little closer.
constexpr int kRarityWeight = 1;

// The frequency list's levels to ranks: 0 for the commonest, kUnlisted for a word not in it.
constexpr uint8_t kUnlisted = 8;
uint8_t rarityOfLevel(int level) {
    if (level <= 10)
        return 0;
    if (level <= 20)
        return 1;
    if (level <= 40)
        return 2;
    if (level <= 50)
        return 3;
    if (level <= 60)
        return 4;
    if (level <= 70)
        return 5;
    return 6;
}

// Spellings that sound alike, tried as rewrites of the word (one at a time, at any place, or
// only at the start for the silent first letters).
struct Rewrite {
    std::string_view from, to;
    bool atStartOnly = false;
};
constexpr std::array<Rewrite, 16> kRewrites{{
    {"ph", "f"},
    {"f", "ph"},
    {"ite", "ight"},
    {"ight", "ite"},
    {"uf", "ough"},
    {"u", "ough"},
    {"ck", "k"},
    {"k", "ck"},
    {"n", "kn", true},
    {"r", "wr", true},
    {"s", "ps", true},
    {"shun", "tion"},
    {"sion", "tion"},
    {"tion", "sion"},
    {"ee", "ea"},
    {"ea", "ee"},
}};

// ---- Letters ------------------------------------------------------------------------------

unsigned char fold(char c) {
    return foldCp1252(static_cast<unsigned char>(c));
}

bool isLetter(unsigned char c) {
    const unsigned char f = foldCp1252(c);
    return (f >= 'a' && f <= 'z') || (c >= 0xC0 && c != 0xD7 && c != 0xF7) || c == 0x9A ||
           c == 0x9C || c == 0x9E || c == 0x8A || c == 0x8C || c == 0x8E || c == 0x9F;
}

// A word made of letters, with a hyphen or an apostrophe only between two of them.
bool isSingleWord(std::string_view w) {
    if (w.size() < 2 || w.size() > kMaxLength)
        return false;
    for (size_t i = 0; i < w.size(); ++i) {
        const auto c = static_cast<unsigned char>(w[i]);
        if (isLetter(c))
            continue;
        const bool inside = i > 0 && i + 1 < w.size();
        if (!inside || (c != '-' && c != '\''))
            return false;
    }
    return true;
}

uint32_t letterBits(std::string_view w) {
    uint32_t bits = 0;
    for (const char c : w) {
        const unsigned char f = fold(c);
        if (f >= 'a' && f <= 'z')
            bits |= 1u << (f - 'a');
        else
            bits |= 1u << (26 + f % 6);
    }
    return bits;
}

// The index's groups by first letter: a to z, then every other letter.
constexpr int kGroups = 27;
int groupOf(char c) {
    const unsigned char f = fold(c);
    return f >= 'a' && f <= 'z' ? f - 'a' : 26;
}

bool isVowel(unsigned char c) {
    return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u' || c == 'y';
}

// Keys next to each other on a QWERTY keyboard, in a row or between rows.
constexpr std::array<std::string_view, 3> kRows{"qwertyuiop", "asdfghjkl", "zxcvbnm"};
bool keysTouch(unsigned char a, unsigned char b) {
    int ra = -1, ca = 0, rb = -1, cb = 0;
    for (int r = 0; r < 3; ++r) {
        if (const size_t p = kRows[r].find(static_cast<char>(a)); p != std::string_view::npos)
            ra = r, ca = static_cast<int>(p);
        if (const size_t p = kRows[r].find(static_cast<char>(b)); p != std::string_view::npos)
            rb = r, cb = static_cast<int>(p);
    }
    if (ra < 0 || rb < 0)
        return false;
    if (ra == rb)
        return ca - cb == 1 || cb - ca == 1;
    // The rows are offset: a key touches the two below it at its column and one to the left.
    if (rb == ra + 1)
        return cb == ca || cb == ca - 1;
    if (ra == rb + 1)
        return ca == cb || ca == cb - 1;
    return false;
}

// Letters that stand for the same sound in many words.
bool soundsAlike(unsigned char a, unsigned char b) {
    const auto pair = [&](char x, char y) { return (a == x && b == y) || (a == y && b == x); };
    return pair('c', 's') || pair('c', 'k') || pair('s', 'z') || pair('g', 'j') || pair('i', 'y') ||
           pair('q', 'k');
}

int substitutionCost(unsigned char a, unsigned char b) {
    if (a == b)
        return 0;
    if ((isVowel(a) && isVowel(b)) || soundsAlike(a, b))
        return kNearEdit;
    return keysTouch(a, b) ? kNextKey : kPlainEdit;
}

// A letter that is often left out or put in by mistake.
bool isQuiet(unsigned char c) {
    return isVowel(c) || c == 'h';
}

// ---- Distance -----------------------------------------------------------------------------

// The weighted distance from the word a (folded) to the headword b (as stored), or a value above
// limit once it is certain to exceed limit. Levenshtein's rows with the swap of two neighbours;
// putting in or leaving out a letter next to the same letter costs kDoubledLetter.
int distance(std::string_view a, std::string_view b, int limit) {
    const int n = static_cast<int>(a.size()), m = static_cast<int>(b.size());
    std::array<unsigned char, kMaxLength + 2> fb{};
    for (int j = 0; j < m; ++j)
        fb[j] = fold(b[j]);
    const auto ua = [&](int i) { return static_cast<unsigned char>(a[i]); };
    const auto insertCost = [&](int j) { // putting b[j] in
        if ((j > 0 && fb[j] == fb[j - 1]) || (j + 1 < m && fb[j] == fb[j + 1]))
            return kDoubledLetter;
        return isQuiet(fb[j]) ? kMissingVowel : kPlainEdit;
    };
    const auto deleteCost = [&](int i) { // leaving a[i] out
        if ((i > 0 && ua(i) == ua(i - 1)) || (i + 1 < n && ua(i) == ua(i + 1)))
            return kDoubledLetter;
        return isQuiet(ua(i)) ? kNearEdit : kPlainEdit;
    };
    std::array<int, kMaxLength + 2> prev2{}, prev{}, row{};
    prev[0] = 0;
    for (int j = 1; j <= m; ++j)
        prev[j] = prev[j - 1] + insertCost(j - 1);
    for (int i = 1; i <= n; ++i) {
        row[0] = prev[0] + deleteCost(i - 1);
        int best = row[0];
        for (int j = 1; j <= m; ++j) {
            int d = std::min(prev[j] + deleteCost(i - 1), row[j - 1] + insertCost(j - 1));
            d = std::min(d, prev[j - 1] + substitutionCost(ua(i - 1), fb[j - 1]));
            if (i > 1 && j > 1 && ua(i - 1) == fb[j - 2] && ua(i - 2) == fb[j - 1] &&
                ua(i - 1) != ua(i - 2))
                d = std::min(d, prev2[j - 2] + kSwappedLetters);
            row[j] = d;
            best = std::min(best, d);
        }
        if (best > limit)
            return limit + 1;
        prev2 = prev;
        prev = row;
    }
    return prev[m];
}

// ---- The request --------------------------------------------------------------------------

// The word without blanks and marks around it, folded; empty when what is left is no single word.
std::string requestWord(std::string_view word) {
    size_t first = 0, last = word.size();
    while (first < last && !isLetter(static_cast<unsigned char>(word[first])))
        ++first;
    while (last > first && !isLetter(static_cast<unsigned char>(word[last - 1])))
        --last;
    std::string w(word.substr(first, last - first));
    if (!isSingleWord(w))
        return {};
    for (char& c : w)
        c = static_cast<char>(fold(c));
    return w;
}

struct Variant {
    std::string word;
    int cost; // what getting from the request to this form costs
};

// The word, its singular, and each sound-alike rewrite of either at each place it applies.
std::vector<Variant> variantsOf(const std::string& word) {
    std::vector<Variant> forms{{word, 0}};
    std::string singular = word;
    if (applySuffixRules(singular) && singular.size() >= 2)
        forms.push_back({singular, kSingularForm});
    const size_t plain = forms.size();
    for (size_t f = 0; f < plain; ++f) {
        for (const Rewrite& r : kRewrites) {
            for (size_t at = forms[f].word.find(r.from); at != std::string::npos;
                 at = r.atStartOnly ? std::string::npos : forms[f].word.find(r.from, at + 1)) {
                if (r.atStartOnly && at != 0)
                    break;
                std::string w = forms[f].word;
                w.replace(at, r.from.size(), r.to);
                if (w.size() <= kMaxLength)
                    forms.push_back({std::move(w), forms[f].cost + kSoundAlike});
            }
        }
    }
    return forms;
}

// The groups a suggestion for w may start in. People rarely get a word's first letter wrong, so
// only these are searched: w's own first letter, its second (a first letter too many, or the two
// swapped) and the letters that sound like the first (the rewrites add silent first letters).
uint32_t firstLetterGroups(std::string_view w) {
    const auto g = [](char c) { return 1u << groupOf(c); };
    uint32_t groups = g(w[0]) | g(w[1]);
    const auto c = static_cast<unsigned char>(w[0]);
    for (const char other : std::string_view("abcdefghijklmnopqrstuvwxyz"))
        if (soundsAlike(c, static_cast<unsigned char>(other)))
            groups |= g(other);
    return groups;
}

} // namespace

// ---- SpellingSuggester --------------------------------------------------------------------

SpellingSuggester::~SpellingSuggester() {
    waitForBuild();
}

void SpellingSuggester::setSource(const DictionaryLines& lines, std::string frequencyPath) {
    reset();
    m_lines = &lines;
    m_frequencyPath = std::move(frequencyPath);
}

void SpellingSuggester::buildInBackground() {
    // While a build runs it writes m_built, so that flag is read only when no builder thread is
    // running (never started, or joined, which orders its writes before this read).
    if (!m_lines || m_builder.joinable() || m_built)
        return;
    m_builder = std::thread([this] { build(); });
}

void SpellingSuggester::reset() {
    waitForBuild();
    m_lines = nullptr;
    m_built = false;
    std::vector<Headword>().swap(m_words);
    std::vector<uint32_t>().swap(m_starts);
}

void SpellingSuggester::waitForBuild() {
    if (m_builder.joinable())
        m_builder.join();
}

size_t SpellingSuggester::bytesHeld() const {
    return m_words.capacity() * sizeof(Headword) + m_starts.capacity() * sizeof(uint32_t);
}

void SpellingSuggester::build() {
    const DictionaryLines& lines = *m_lines;
    const int count = lines.lineCount();
    // Headwords: the lines right after a separator that are single words.
    std::vector<Headword> words;
    for (int i = 1; i < count; ++i) {
        if (lines.line(i - 1) != kEntrySeparator)
            continue;
        const std::string_view w = lines.line(i);
        if (isSingleWord(w))
            words.push_back({static_cast<uint32_t>(i), letterBits(w),
                             static_cast<uint8_t>(w.size()), static_cast<uint8_t>(groupOf(w[0])),
                             kUnlisted});
    }
    // words is in line order: the record of a line is found by bisection.
    const auto recordOf = [&words](int line) -> Headword* {
        const auto it = std::lower_bound(words.begin(), words.end(), static_cast<uint32_t>(line),
                                         [](const Headword& h, uint32_t l) { return h.line < l; });
        return it != words.end() && it->line == static_cast<uint32_t>(line) ? &*it : nullptr;
    };

    // Spellings that differ only in capitals ("Weird", "weird") are one word, kept under the
    // first, which is the one the search finds and the frequency list's lookup reaches.
    constexpr uint8_t kDuplicate = 255;
    struct Shown {
        uint32_t first, smallLetters;
    };
    std::vector<Shown> shown; // a first spelling with capitals, shown as its small-letter twin
    for (Headword& h : words) {
        const std::string_view w = lines.line(static_cast<int>(h.line));
        const int first = lines.findLine(w);
        if (first == static_cast<int>(h.line) || !recordOf(first))
            continue;
        h.rarity = kDuplicate;
        const std::string_view f = lines.line(first);
        if (f != w && std::all_of(w.begin(), w.end(),
                                  [](char c) { return fold(c) == static_cast<unsigned char>(c); }))
            shown.push_back({static_cast<uint32_t>(first), h.line});
    }

    // How common each is: a word's first (lowest) level in the list.
    std::string list;
    try {
        FileStream in(m_frequencyPath, FileStream::OpenRead);
        list.resize(in.size());
        list.resize(in.read({reinterpret_cast<uint8_t*>(list.data()), list.size()}));
    } catch (const std::exception&) {
        list.clear(); // no list: every word counts as unlisted
    }
    int level = 100;
    for (size_t pos = 0; pos < list.size();) {
        size_t end = list.find('\n', pos);
        if (end == std::string::npos)
            end = list.size();
        std::string_view entry(list.data() + pos, end - pos);
        pos = end + 1;
        if (!entry.empty() && entry.back() == '\r')
            entry.remove_suffix(1);
        if (entry.starts_with('#')) {
            std::from_chars(entry.data() + 1, entry.data() + entry.size(), level);
            continue;
        }
        if (!isSingleWord(entry))
            continue;
        if (Headword* h = recordOf(lines.findLine(entry)); h && h->rarity != kDuplicate)
            h->rarity = std::min(h->rarity, rarityOfLevel(level));
    }
    // The records are found first and renamed after: a renamed record breaks the line order.
    std::vector<std::pair<Headword*, uint32_t>> renames;
    for (const Shown& s : shown)
        if (Headword* h = recordOf(static_cast<int>(s.first)))
            renames.emplace_back(h, s.smallLetters);
    for (const auto& [h, line] : renames)
        h->line = line;
    std::erase_if(words, [](const Headword& h) { return h.rarity == kDuplicate; });

    std::stable_sort(words.begin(), words.end(), [](const Headword& a, const Headword& b) {
        return a.group != b.group ? a.group < b.group : a.length < b.length;
    });
    words.shrink_to_fit();
    m_starts.assign(kGroups * kLengths + 1, 0);
    for (const Headword& h : words)
        ++m_starts[h.group * kLengths + h.length + 1];
    for (size_t b = 1; b < m_starts.size(); ++b)
        m_starts[b] += m_starts[b - 1];
    m_words = std::move(words);
    m_built = true;
}

std::vector<std::string> SpellingSuggester::suggest(std::string_view request) {
    waitForBuild();
    if (!m_lines)
        return {};
    if (!m_built)
        build();
    // A word the dictionary holds as a headword, as typed, is never corrected.
    if (const int line = m_lines->findLine(request);
        line >= 1 && m_lines->line(line - 1) == kEntrySeparator)
        return {};
    const std::string word = requestWord(request);
    if (word.empty())
        return {};
    const int limit = maxCost(static_cast<int>(word.size()));

    struct Hit {
        int score;
        int cost;
        uint32_t line;
    };
    std::vector<Hit> hits;
    for (const Variant& v : variantsOf(word)) {
        const int budget = limit - v.cost;
        if (budget < 0)
            continue;
        // An edit changes at most one bit of the letter set for every 3 it costs, and every edit
        // that changes the length costs at least kDoubledLetter.
        const int maxBits = budget / 3;
        const int len = static_cast<int>(v.word.size());
        const int spread = budget / kDoubledLetter;
        const uint32_t bits = letterBits(v.word);
        const int from = std::max(1, len - spread), to = std::min(kMaxLength, len + spread);
        const uint32_t groups = firstLetterGroups(v.word);
        for (int g = 0; g < kGroups; ++g) {
            if (!(groups >> g & 1))
                continue;
            const uint32_t end = m_starts[g * kLengths + to + 1];
            for (uint32_t k = m_starts[g * kLengths + from]; k < end; ++k) {
                const Headword& h = m_words[k];
                if (std::popcount(h.letters ^ bits) > maxBits)
                    continue;
                const int d = distance(v.word, m_lines->line(static_cast<int>(h.line)), budget);
                if (d > budget)
                    continue;
                // d is 0 for the word itself when the request had marks around it ("cat?"):
                // the headword is then what was meant.
                const int cost = d + v.cost;
                hits.push_back({cost + kRarityWeight * h.rarity, cost, h.line});
            }
        }
    }
    std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
        if (a.score != b.score)
            return a.score < b.score;
        if (a.cost != b.cost)
            return a.cost < b.cost;
        return a.line < b.line;
    });
    std::vector<std::string> out;
    for (const Hit& h : hits) {
        const std::string_view w = m_lines->line(static_cast<int>(h.line));
        if (std::find(out.begin(), out.end(), w) == out.end())
            out.emplace_back(w);
        if (static_cast<int>(out.size()) == kMaxSuggestions)
            break;
    }
    return out;
}

std::string didYouMeanText(const std::vector<std::string>& words) {
    if (words.empty())
        return {};
    std::string text = "Did you mean: ";
    for (size_t i = 0; i < words.size(); ++i)
        text += (i ? ", " : "") + words[i];
    return text + "?";
}
