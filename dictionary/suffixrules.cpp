// The suffix rules of the "define" lookup (see suffixrules.h).
#include "dictionary/suffixrules.h"

bool applySuffixRules(std::string& word) {
    if (word.ends_with("ies")) {
        word.replace(word.size() - 3, 3, "y");
        return true;
    }
    if (word.ends_with('s')) {
        word.pop_back();
        return true;
    }
    return false;
}
