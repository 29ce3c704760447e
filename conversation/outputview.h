// Where the engine shows text: the output pane, and the input line it writes the entered line
// back into. Text is single-byte with CR LF line breaks. The window implements it over its
// widgets and the tests over a string; the engine only writes, so what it shows next goes after
// whatever the view holds at that moment, whoever changed it in between.
#pragma once

#include <string>
#include <string_view>

class OutputView {
public:
    virtual ~OutputView() = default;

    // Replaces the whole text.
    virtual void setText(std::string text) = 0;
    // Empties the text: setText of nothing.
    virtual void clear() = 0;
    // Adds s at the end of the text the view holds now.
    virtual void appendText(std::string_view s) = 0;
    // Places the caret before character n (counted from 0, CR LF counting as two).
    virtual void setCaretPosition(int n) = 0;
    // Repaints before returning.
    virtual void refresh() = 0;
};
