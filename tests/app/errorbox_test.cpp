// The error box hook: a failure that leaves a handler is shown with a full stop, and the program
// goes on.
#include "app/errorbox.h"
#include "platform/exception.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

TEST(ErrorBoxTest, AFailureLeavingAHandlerShowsItsMessageWithAFullStop) {
    std::vector<std::string> shown;
    const auto previous =
        errorbox::setPresenter([&](QWidget*, const std::string& text) { shown.push_back(text); });
    bool after = false;
    errorbox::guard(nullptr, [] { throw Exception("File not found"); });
    errorbox::guard(nullptr, [&] { after = true; });
    errorbox::setPresenter(previous);
    EXPECT_TRUE(after);
    EXPECT_EQ(shown, std::vector<std::string>{"File not found."});
}
