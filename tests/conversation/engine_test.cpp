// Whole input turns and idle ticks driven through the fakes: the output views, the timer, the
// runtime and a real log in a temporary working directory.
#include "conversation/engine.h"
#include "conversation/phrasetable.h"
#include "datafiles/conversationlog.h"
#include "tests/support/fakeruntime.h"
#include "tests/support/tempdir.h"
#include "tests/support/textmemo.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

const std::string kStamp = "03/05/24 14:03:09";

class EngineTest : public ::testing::Test {
protected:
    EngineTest() : cwd(dir.path()), log(runtime, [this] { ++exits; }) {
        runtime.setLocalTime(2024, 3, 5, 14, 3, 9);
        phrases[0] = {"opener", "Hmm."};
        phrases[1] = {"closer", "Tell me more."};
        phrases[2] = {"remark", "Hey"};
    }

    // The log lines written after the run header.
    std::vector<std::string> entries() const {
        const std::string text = dir.read("log.txt");
        const std::string header = "\r\n" + kStamp + "\r\n";
        EXPECT_EQ(text.substr(0, header.size()), header);
        std::vector<std::string> lines;
        size_t pos = header.size();
        while (pos < text.size()) {
            const size_t br = text.find("\r\n", pos);
            lines.push_back(text.substr(pos, br - pos));
            pos = br + 2;
        }
        return lines;
    }

    void openLog() { log.open(); }
    // A key pressed in the input line as it stands.
    void press(char key) { engine.keyPressed(key, inputLine.textRef()); }
    void enter(const std::string& line) {
        inputLine.setText(line);
        press(13);
    }
    // Pause draws (k = 400) recorded so far.
    int pauses() const {
        int n = 0;
        for (const auto& d : runtime.draws())
            n += d.k == 400;
        return n;
    }

    TempDir dir;
    ScopedCwd cwd;
    FakeRuntime runtime;
    PhraseTable phrases;
    int exits = 0;
    ConversationLog log;
    TextMemo outputPane, inputLine;
    FakeIdleTimer idleTimer;
    std::vector<std::string> lookups;
    std::optional<std::string> lookupAnswer;
    std::optional<int> lookupCaret;
    ConversationEngine engine{
        phrases, outputPane, inputLine, idleTimer, runtime, log, [this](const std::string& word) {
            lookups.push_back(word);
            return LookupAnswer{"entry for " + word + "\r\n", lookupCaret, lookupAnswer};
        }};
};

TEST_F(EngineTest, ReplyTurnTypesLogsAndClearsTheInputLine) {
    openLog();
    phrases[3] = {"Hello There", "Hi!", "Yo"};
    outputPane.setText("previous answer");
    runtime.queueDraws({0}); // 0 is read as 1: the first response
    enter(" \tHello there?\r\n");

    EXPECT_EQ(entries(), (std::vector<std::string>{"U: Hello there?", "C: Hi!Hello There"}));
    EXPECT_EQ(outputPane.textRef(), "Hi!");
    EXPECT_EQ(inputLine.textRef(), "");
    EXPECT_EQ(idleTimer.calls(), (std::vector<std::string>{"disable", "enable"}));
    EXPECT_TRUE(idleTimer.enabled());
    // One refresh per character, showing the text typed so far; one pause per character.
    ASSERT_EQ(outputPane.frames().size(), 3u);
    EXPECT_EQ(outputPane.frames()[0].text, "H");
    EXPECT_EQ(outputPane.frames()[2].text, "Hi!");
    ASSERT_EQ(runtime.draws().size(), 4u);
    EXPECT_EQ(runtime.draws()[0].k, 3);
    EXPECT_EQ(pauses(), 3);
    ASSERT_EQ(runtime.sleeps().size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(runtime.sleeps()[i], runtime.draws()[i + 1].value);
    EXPECT_EQ(runtime.runPendingEventsCount(), 0); // a turn runs no events
}

TEST_F(EngineTest, FallbackReplyDrawsTheCloserAfterTypingTheOpener) {
    openLog();
    enter("nothing matches");
    EXPECT_EQ(outputPane.textRef(), "Hmm. Tell me more.");
    EXPECT_EQ(entries(), (std::vector<std::string>{"U: nothing matches", "C: Hmm. Tell me more."}));
    // Draw order: opener, its 4 pauses, closer, its 13 pauses.
    ASSERT_EQ(runtime.draws().size(), 1u + 4 + 1 + 13);
    EXPECT_EQ(runtime.draws()[0].k, 2);
    EXPECT_EQ(runtime.draws()[5].k, 2);
    // The opener's pauses, drawn before the closer, are slept in their order as it is typed.
    ASSERT_EQ(runtime.sleeps().size(), 4u + 13);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(runtime.sleeps()[i], runtime.draws()[i + 1].value);
    EXPECT_EQ(runtime.sleeps()[4], runtime.draws()[6].value);
    // The space between the halves is not typed: no pause and no repaint of its own.
    EXPECT_EQ(outputPane.refreshCount(), 4 + 13);
    EXPECT_EQ(outputPane.frames()[4].text, "Hmm. T");
}

TEST_F(EngineTest, EmptyHalvesAndEmptyGroupsStillLog) {
    openLog();
    phrases[0] = {"opener"};
    enter("zzz");
    EXPECT_EQ(outputPane.textRef(), " Tell me more.");
    phrases[3] = {"hello"}; // a winning group without responses
    enter("hello");
    EXPECT_EQ(outputPane.textRef(), "");
    EXPECT_EQ(entries(),
              (std::vector<std::string>{"U: zzz", "C:  Tell me more.", "U: hello", "C: hello"}));
    EXPECT_EQ(inputLine.textRef(), "");
}

TEST_F(EngineTest, EmptyAndPunctuationOnlyInputsStopAfterClearingThePane) {
    openLog();
    for (const std::string line : {"\r\n", "  ?!,,\r\n"}) {
        outputPane.setText("old");
        idleTimer.clearRecord();
        enter(line);
        EXPECT_EQ(outputPane.textRef(), "");
        EXPECT_TRUE(idleTimer.enabled());
        EXPECT_EQ(idleTimer.restarts(), 1);
    }
    EXPECT_EQ(inputLine.textRef(), "?!,,"); // the trimmed input stays in the line
    EXPECT_TRUE(runtime.draws().empty());
    // A blank between the marks survives normalisation (" "): two empty words, scored and
    // answered with the fallback reply.
    enter("? !");
    EXPECT_EQ(outputPane.textRef(), "Hmm. Tell me more.");
    EXPECT_EQ(entries(),
              (std::vector<std::string>{"U: ", "U: ?!,,", "U: ? !", "C: Hmm. Tell me more."}));
}

TEST_F(EngineTest, OtherKeysOnlyRestartTheIdleCountdown) {
    openLog();
    outputPane.setText("pane");
    inputLine.setText("typing");
    press('a');
    press('\n');
    EXPECT_EQ(idleTimer.calls(),
              (std::vector<std::string>{"disable", "enable", "disable", "enable"}));
    EXPECT_EQ(idleTimer.restarts(), 2);
    EXPECT_EQ(outputPane.textRef(), "pane");
    EXPECT_EQ(inputLine.textRef(), "typing");
    EXPECT_TRUE(entries().empty());
}

TEST_F(EngineTest, DictionaryRequests) {
    openLog();
    phrases[3] = {"define", "scored reply"};
    struct Case {
        std::string input;
        std::optional<std::string> word; // handed to the lookup, or no request
    };
    const std::vector<Case> cases = {
        {"Define Cat", "cat"},
        {"define  cat", " cat"},
        {"define Cats?", "cats?"},
        {"define", std::nullopt},
        {"define   ", std::nullopt},
        {"definecat", std::nullopt},
        {" DEFINE \xC9T\xC9", "\xC9t\xC9"},
    };
    for (const auto& c : cases) {
        lookups.clear();
        outputPane.setText("earlier answer");
        const int edits = outputPane.editCount();
        enter(c.input);
        if (c.word) {
            ASSERT_EQ(lookups.size(), 1u) << c.input;
            EXPECT_EQ(lookups[0], *c.word);
            EXPECT_EQ(outputPane.textRef(),
                      "entry for " + *c.word + "\r\n"); // pane was cleared first
            // The pane is cleared, then the entry comes in one edit however many lines it has:
            // a window behind the view changes once.
            EXPECT_EQ(outputPane.editCount() - edits, 2) << c.input;
        } else {
            EXPECT_TRUE(lookups.empty()) << c.input;
        }
        EXPECT_EQ(inputLine.textRef(), "") << c.input;
    }
    // The lookup's log line, when it hands one back.
    lookupAnswer = "C: I outputted a defintion.";
    enter("define dog");
    const auto lines = entries();
    EXPECT_EQ(lines[1], "U: define  cat");
    EXPECT_EQ(lines[2], "U: define Cats?"); // a request without a log line writes only "U: "
    EXPECT_EQ(lines[4], "C: scored replydefine");
    EXPECT_EQ(lines.back(), "C: I outputted a defintion.");
}

TEST_F(EngineTest, ALookupAnswerWithACaretIsRepaintedWithTheCaretPlacedOthersAreNot) {
    openLog();
    for (const std::optional<int> caret : {std::optional<int>(1), std::optional<int>()}) {
        lookupCaret = caret;
        outputPane.setText("earlier answer");
        const int refreshes = outputPane.refreshCount();
        enter("define cat");
        if (caret) {
            // The entry was on screen, caret in place, when it was repainted.
            ASSERT_EQ(outputPane.refreshCount() - refreshes, 1);
            EXPECT_EQ(outputPane.frames().back().text, "entry for cat\r\n");
            EXPECT_EQ(outputPane.frames().back().caret, 1);
        } else {
            EXPECT_EQ(outputPane.refreshCount() - refreshes, 0);
        }
    }
    EXPECT_EQ(outputPane.caretPosition(), 1); // left where the first answer put it
}

TEST_F(EngineTest, LogNotOpenStopsTheTurnAtItsFirstWrite) {
    outputPane.setText("last answer");
    inputLine.setText("  hello\r\n");
    try {
        press(13);
        FAIL() << "the turn went on without a log";
    } catch (const InOutError& e) {
        EXPECT_EQ(e.errorCode, 103);
        EXPECT_STREQ(e.what(), "I/O error 103");
    }
    EXPECT_EQ(outputPane.textRef(), "last answer");
    EXPECT_EQ(inputLine.textRef(), "hello");
    EXPECT_FALSE(idleTimer.enabled());
    press('x');
    EXPECT_TRUE(idleTimer.enabled());
    EXPECT_TRUE(runtime.draws().empty());
}

TEST_F(EngineTest, TickClearsOnDrawTwoSetsTheIntervalAndEndsTheRemarkLine) {
    outputPane.setText("Reply");
    runtime.queueDraws({2, 44999, 0});
    engine.idleTick();
    EXPECT_EQ(outputPane.textRef(), "Hey\r\n");
    EXPECT_EQ(idleTimer.interval(), 59999);
    EXPECT_TRUE(idleTimer.enabled());
    EXPECT_EQ(runtime.runPendingEventsCount(), 3);

    outputPane.setText("Reply");
    runtime.clearRecord();
    runtime.queueDraws({4, 0});
    engine.idleTick();
    EXPECT_EQ(outputPane.textRef(), "ReplyHey\r\n"); // no clearing: continues the reply's line
    EXPECT_EQ(idleTimer.interval(), 15000);
    ASSERT_GE(runtime.draws().size(), 3u);
    EXPECT_EQ(runtime.draws()[0].k, 5);
    EXPECT_EQ(runtime.draws()[1].k, 45000);
    EXPECT_EQ(runtime.draws()[2].k, 2);
    EXPECT_EQ(pauses(), 3);
}

TEST_F(EngineTest, TicksOverTimeClearAboutOneInFiveWithIntervalsInRange) {
    phrases[2] = {"remark"}; // no remarks: nothing typed, the line break still comes
    const uint32_t seed = 777;
    runtime.randomize(seed);
    int clears = 0, low = 60000, high = 0;
    const int ticks = 5000;
    for (int i = 0; i < ticks; ++i) {
        outputPane.setText("x");
        engine.idleTick();
        clears += outputPane.textRef() == "\r\n";
        ASSERT_TRUE(outputPane.textRef() == "\r\n" || outputPane.textRef() == "x\r\n");
        low = std::min(low, idleTimer.interval());
        high = std::max(high, idleTimer.interval());
    }
    EXPECT_NEAR(clears, ticks / 5, ticks / 25) << "seed " << seed;
    EXPECT_GE(low, 15000);
    EXPECT_LE(high, 59999);
    EXPECT_LT(low, 16000);
    EXPECT_GT(high, 59000);
    EXPECT_TRUE(runtime.sleeps().empty());
}

TEST_F(EngineTest, AnEnterTurnInsideARemarkEndsTheRemarkOtherKeysDoNot) {
    openLog();
    phrases[2] = {"remark", "abcd"};
    phrases[3] = {"hello", "Hi"};
    struct Case {
        char key; // pressed after the remark's "b"
        std::string pane;
        int eventSteps; // characters of the remark that ran events
        size_t sleeps;
        std::vector<std::string> reported; // what was told, as it started
    };
    const Case cases[] = {
        // The turn clears the pane ("b" included) and types its reply; nothing of the remark
        // follows it, not even its line break. The remark was told as it started.
        {13, "Hi", 2, 1 + 2, {"abcd", "Hi"}},
        {'x', "oldabcd\r\n", 4, 4, {"abcd"}},
    };
    std::vector<std::string> reported;
    engine.setOnOutputStarts([&](const std::string& text) { reported.push_back(text); });
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.key));
        reported.clear();
        outputPane.setText("old");
        inputLine.setText("hello");
        runtime.clearRecord();
        int calls = 0;
        runtime.setOnRunPendingEvents([&] {
            if (++calls == 2)
                press(c.key);
        });
        runtime.queueDraws({0, 0, 1});
        engine.idleTick();
        EXPECT_EQ(outputPane.textRef(), c.pane);
        EXPECT_EQ(calls, c.eventSteps);
        EXPECT_EQ(runtime.sleeps().size(), c.sleeps);
        EXPECT_EQ(reported, c.reported);
        EXPECT_TRUE(idleTimer.enabled());
    }
    EXPECT_EQ(entries(), (std::vector<std::string>{"U: hello", "C: Hihello"}));
}

TEST_F(EngineTest, ControlCharactersInsideAnInputBecomeBlanksBeforeItIsLoggedAndScored) {
    openLog();
    phrases[3] = {"hello there", "Hi!"};
    struct Case {
        std::string pasted;
        std::string logged; // the "U: " record, and the input scored
        std::string answer;
    };
    const Case cases[] = {
        // A pasted line break cannot start a record of its own.
        {"first part\r\nU: forged line\r\nthird", "U: first part U: forged line third",
         "C: Hmm. Tell me more."},
        // Breaks and tabs separate words, so these score as "hello there" does.
        {"hello\r\nthere", "U: hello there", "C: Hi!hello there"},
        {"hello\nthere", "U: hello there", "C: Hi!hello there"},
        {"hello\rthere\r\n", "U: hello there", "C: Hi!hello there"},
        {"\thello\tthere\t", "U: hello there", "C: Hi!hello there"},
        // ESC, BEL and DEL inside; the ends are trimmed as always (DEL is above 32: it stays
        // as a blank at the end).
        {"\x1B[31mhello\x07 there\x7F", "U: [31mhello  there ", "C: Hmm. Tell me more."},
        {"Hello \x01\x02\x1F there?", "U: Hello" + std::string(5, ' ') + "there?",
         "C: Hmm. Tell me more."},
    };
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        enter(c.pasted);
        expected.push_back(c.logged);
        expected.push_back(c.answer);
        EXPECT_EQ(inputLine.textRef(), "") << c.logged;
    }
    const std::vector<std::string> lines = entries();
    EXPECT_EQ(lines, expected);
    for (const std::string& line : lines)
        for (const char ch : line)
            EXPECT_TRUE(static_cast<unsigned char>(ch) >= 32 && ch != 127) << line;
}

TEST_F(EngineTest, EachAnswerAndRemarkIsToldOnceWholeAsItStarts) {
    openLog();
    phrases[3] = {"hello", "Hi!"};
    struct Report {
        std::string text;
        std::string pane; // the output pane when the report came
        int refreshes;    // the pane's repaints by then
        size_t logLines;  // log lines written by then
    };
    std::vector<Report> reports;
    engine.setOnOutputStarts([&](const std::string& text) {
        reports.push_back(
            {text, outputPane.textRef(), outputPane.refreshCount(), entries().size()});
    });
    struct Case {
        std::string input;
        std::string told; // "" for an input that gets no answer
        bool shownWhole;  // told with the answer in the pane (an entry), else before any of it
    };
    const std::vector<Case> cases = {
        {"hello", "Hi!", false},
        {"nothing matches", "Hmm. Tell me more.", false},
        {"define cat", "entry for cat\r\n", true},
        {"  ?! ", "", false},
    };
    for (const auto& c : cases) {
        reports.clear();
        outputPane.setText("earlier answer");
        const int refreshes = outputPane.refreshCount();
        const size_t before = entries().size();
        inputLine.setText("typing");
        press('x'); // other keys tell nothing
        enter(c.input);
        ASSERT_EQ(reports.size(), c.told.empty() ? 0u : 1u) << c.input;
        if (c.told.empty())
            continue;
        EXPECT_EQ(reports[0].text, c.told) << c.input;
        if (c.shownWhole) {
            EXPECT_EQ(reports[0].pane, c.told) << c.input;
        } else {
            // Nothing of it drawn yet; the pane is cleared for it only after it was told.
            EXPECT_EQ(reports[0].refreshes, refreshes) << c.input;
            EXPECT_EQ(reports[0].pane, "earlier answer") << c.input;
        }
        // After the "U: " line and before the answer's own line.
        EXPECT_EQ(reports[0].logLines, before + 1) << c.input;
        EXPECT_EQ(outputPane.textRef(), c.told) << c.input;
    }

    // A remark: its own text, before its first character.
    reports.clear();
    outputPane.setText("Hi!");
    runtime.queueDraws({4, 0});
    engine.idleTick();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].text, "Hey");
    EXPECT_EQ(reports[0].pane, "Hi!");
    EXPECT_EQ(outputPane.textRef(), "Hi!Hey\r\n");
}

TEST_F(EngineTest, TypeTextOfNothingMakesNoPause) {
    engine.typeText("", true);
    EXPECT_TRUE(runtime.draws().empty());
    EXPECT_EQ(runtime.runPendingEventsCount(), 0);
    EXPECT_EQ(outputPane.refreshCount(), 0);
}

} // namespace
