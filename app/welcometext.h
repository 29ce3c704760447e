// The text that welcomes the user and says how to use Sovel. The output pane starts with it and
// the help window shows it, each laid out in its own lines; the words are kept here once.
#pragma once

#include <QStringList>

namespace welcometext {

// As the output pane shows it at start, one entry a line.
QStringList paneLines();

// As the help window shows it: the same lines, but the sentence on chatting goes on two lines,
// broken after "expect a " (the blank ends the first), and an empty line ends the text.
QStringList helpLines();

} // namespace welcometext
