// The error box: what the program shows when a failure leaves an event handler or the start-up
// sequence. The message gets a full stop, the box the title "Sovel", an error icon and OK; then
// the program goes on. Tests replace the box to see the message without a modal dialog.
#pragma once

#include <exception>
#include <functional>
#include <string>

class QWidget;

namespace errorbox {

// Shows one message (already with its full stop) over the given parent window.
using Presenter = std::function<void(QWidget* parent, const std::string& text)>;

// Replaces the presenter and returns the previous one; an empty presenter restores the real box.
Presenter setPresenter(Presenter presenter);

// Shows the failure's message followed by a full stop.
void show(QWidget* parent, const std::string& message);

// Runs a handler body and shows any failure that leaves it. Exceptions that are not std
// exceptions still get a box, since no failure may end the message loop.
template <typename F> void guard(QWidget* parent, F&& body) {
    try {
        body();
    } catch (const std::exception& e) {
        show(parent, e.what());
    } catch (...) {
        show(parent, "Unknown failure");
    }
}

} // namespace errorbox
