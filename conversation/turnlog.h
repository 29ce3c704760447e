// Where an input turn writes its "U: " and "C: " lines. The conversation log implements it; the
// engine knows only this, so it does not depend on the data-file layer that owns the log.
#pragma once

#include <string_view>

class TurnLog {
public:
    virtual ~TurnLog() = default;
    // Writes one whole line; a failure leaves as an exception and stops the turn.
    virtual void appendLogLine(std::string_view text) = 0;
};
