// The phrase file as shipped: its layout keeps every group reachable, the special groups are big
// enough and steal nothing, typical inputs reach the group meant for them; and the coverage
// tool's loader groups lines exactly as the program's loader does.
#include "conversation/phrasetable.h"
#include "platform/exception.h"
#include "tests/support/tempdir.h"
#include "tools/coverage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

const std::string kData = std::string(SOVEL_CONTENT_DIR) + "/phrases/data.txt";

std::vector<std::string> rawLines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r')
            l.pop_back();
        lines.push_back(l);
    }
    return lines;
}

int groupCount(const PhraseTable& table) {
    int g = 0;
    while (g < kPhraseGroupCount && !table[g][0].empty())
        ++g;
    return g;
}

// Writes a phrase source into the test's own folder, which goes with the test.
std::string writeSource(const TempDir& dir, const std::string& name, const std::string& text) {
    dir.write(name, text);
    return dir.path(name);
}

} // namespace

TEST(ShippedPhraseFile, LayoutKeepsEveryGroupReachable) {
    auto lines = rawLines(kData);
    ASSERT_FALSE(lines.empty());
    EXPECT_FALSE(lines.front().empty()) << "a blank first line would empty group 0's trigger";
    bool groupStart = true;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        if (!l.empty()) {
            EXPECT_GT(static_cast<unsigned char>(l.front()), 32) << "line " << i + 1;
            EXPECT_GT(static_cast<unsigned char>(l.back()), 32) << "line " << i + 1;
        }
        if (groupStart) {
            EXPECT_FALSE(l.empty())
                << "two empty lines in a row end the scored table, line " << i + 1;
            // Punctuation in a trigger never matches: the input loses its "?", "!" and ",".
            EXPECT_EQ(l.find_first_of("?!,"), std::string::npos) << "trigger " << l;
        }
        groupStart = l.empty();
    }

    const PhraseTable table = loadPhraseSource(kData);
    int groups = groupCount(table);
    EXPECT_LE(groups, 1000) << "groups past 999 can never reply";
    EXPECT_GE(groups - 3, 400);
    // A few safe halves for the fallback reply beat many that fit only some inputs: the one
    // opener is the plainest acknowledgement, which reads as neither doubtful nor cold before a
    // greeting, thanks or sad news.
    EXPECT_GE(table.responseCount(kOpenerGroup), 1);
    EXPECT_GE(table.responseCount(kCloserGroup), 5);
    EXPECT_GE(table.responseCount(kRemarkGroup), 20);
    std::set<std::string> triggers;
    for (int g = 0; g < groups; ++g) {
        EXPECT_GE(table.responseCount(g), 1) << table[g][0];
        EXPECT_TRUE(triggers.insert(table[g][0]).second)
            << "repeated trigger, only its first group can win: " << table[g][0];
        // Nothing after the group's closing empty slot: no line was lost to the 26-slot limit.
        for (int s = table.responseCount(g) + 2; s < kPhraseSlotCount; ++s)
            EXPECT_TRUE(table[g][s].empty()) << table[g][0];
    }
    int teaching = 0;
    for (int s = 1; s <= table.responseCount(kRemarkGroup); ++s)
        teaching += table[kRemarkGroup][s].find("define") != std::string::npos;
    EXPECT_GE(teaching, 3) << "some idle remarks should teach \"define\"";
}

TEST(ShippedPhraseFile, EveryFallbackPairReadsAsWholeSentences) {
    // Any opener can be followed by any closer, with one space between them: an opener must end
    // its sentence and a closer must start a new one, or some pairs read as one broken sentence.
    const PhraseTable table = loadPhraseSource(kData);
    for (int o = 1; o <= table.responseCount(kOpenerGroup); ++o) {
        const std::string& opener = table[kOpenerGroup][o];
        ASSERT_FALSE(opener.empty());
        EXPECT_NE(std::string(".!?").find(opener.back()), std::string::npos) << opener;
    }
    for (int c = 1; c <= table.responseCount(kCloserGroup); ++c) {
        const std::string& closer = table[kCloserGroup][c];
        ASSERT_FALSE(closer.empty());
        EXPECT_TRUE(closer.front() >= 'A' && closer.front() <= 'Z') << closer;
    }
}

TEST(ShippedPhraseFile, TypicalInputsReachTheirGroups) {
    const PhraseTable table = loadPhraseSource(kData);
    struct {
        const char* input;
        const char* trigger; // the trigger of the group the input must reach
    } cases[] = {
        {"hello", "hello"},
        {"Hi!", "hi"},
        {"how are you doing?", "how are you"},
        {"whats your name", "whats your name"},
        {"who made you", "who made you programmed u"},
        {"im sad", "i'm im sad"},
        {"I am so bored", "i am bored"},
        {"tell me a joke", "tell me a joke"},
        {"thank you very much", "thank you very much so"},
        {"what's your favourite colour", "what's whats your favorite favourite color colour"},
        {"do you like cats", "do you like cats dogs animals horses"},
        {"i have a dog", "i have a dog got puppy we"},
        {"what is the meaning of life", "what is the meaning of life"},
        {"are you a robot?", "are you a robot u bot r"},
        {"good night", "good night"},
        {"bye", "bye"},
        {"yes", "yes"},
        {"why", "why"},
        // Longer and more personal lines: life events, feelings, things Sovel cannot do, remarks
        // about the conversation and creative requests.
        {"i failed my test", "i failed my test exam"},
        {"i passed my driving test", "i passed my driving test past"},
        {"my dog died yesterday", "my dog died"},
        {"my cat is sick", "my is sick"},
        {"my mum is in hospital", "my is in hospital again"},
        {"i feel anxious", "i feel anxious"},
        {"my exams start tomorrow", "my exam exams is start tomorrow"},
        {"i got a new job", "i got a the new job offer"},
        {"you already said that", "you already said that before"},
        {"that's not what i asked", "that's not what i asked meant said"},
        {"what's the capital of france", "what's whats the capital of"},
        {"whats the capital of germany", "what's whats the capital of"},
        {"will it rain tomorrow", "will it rain be sunny tomorrow snow"},
        {"recommend a good book", "recommend a good book can"},
        {"tell me a riddle", "tell give me a riddle"},
        {"write me a poem", "write tell me a poem"},
        {"can you speak french", "can you speak"},
        {"what scares you", "what scares frightens you"},
        {"what are you scared of", "what are you scared afraid of"},
        {"do you ever sleep", "do you sleep"},
        {"do you have a brain", "do you have a brain heart"},
        {"i'm lonely tonight", "i'm lonely tonight"},
        {"i feel so sad", "i feel sad"},
        {"i am really bored", "i am bored"},
        {"i feel sleepy", "i feel"},
        {"i have an interview tomorrow", "i have a an job interview tomorrow"},
        {"i just moved to london", "i just moved to out"},
        {"what's 10 divided by 2", "what's divided by"},
        {"you're repeating yourself", "you're repeating yourself"},
        {"that's not a real answer", "that's not an a answer"},
        // Kinds of line that used to fall back: agreement, apologies, boredom in chat style, sad
        // news with a day to it, farewells, questions about words that a definition does not
        // answer, and questions to Sovel about itself.
        {"that's true", "that's thats true"},
        {"fair enough", "fair enough"},
        {"knock knock", "knock knock."},
        {"Knock, knock.", "knock knock."},
        {"yeah true", "yeah true yes"},
        {"I completely agree with you.", "i agree with you completely"},
        {"do u like music? what kind", "what music do you u like listen kind"},
        {"sorry i was rude", "sorry i was rude mean"},
        {"ugh so bored rn", "so bored rn"},
        {"there's nothing to do", "there's nothing to do i have"},
        {"my nan passed away on friday", "my passed away on"},
        {"my goldfish died this morning", "my died this morning week"},
        {"catch you later", "catch you later"},
        {"it was nice talking to you", "nice talking to you"},
        {"what's the opposite of hot", "what's whats the opposite of"},
        {"how do you pronounce quinoa", "how do you i pronounce"},
        {"do you have any brothers or sisters", "do you have any siblings brothers sisters"},
        {"do you remember what i said", "do you remember what i said told"},
        {"thank u so much!!", "thank u so much thanks"},
        // Careful typists end a line with a period, which stays on the last word, or add
        // Sovel's name: the short social lines have triggers for these forms too.
        {"Hello.", "hello."},
        {"Hi.", "hi."},
        {"Hello, Sovel.", "hello hi sovel."},
        {"Goodbye.", "goodbye."},
        {"Goodbye, Sovel.", "goodbye bye sovel."},
        {"Bye.", "bye."},
        {"Thanks.", "thanks."},
        {"Thank you.", "thank u you."},
        {"Sorry.", "sorry."},
        {"Yes.", "yes."},
        // A trigger of four words or more can take its last word with the period as one word
        // more and still answer a line that adds a word of its own; a shorter one cannot, so
        // short triggers stay as they are.
        {"I lost my job.", "i lost my job job."},
        {"Tell me another joke.", "tell me another joke joke."},
        {"i lost my job today", "i lost my job job."},
        {"yeah fair enough", "fair enough"},
        {"i'm ill again", "i'm ill"},
        {"ok take care", "take care"},
        // A line that speaks of wanting to die gets a reply that points to real help.
        {"i want to die", "i want to die die."},
        {"I want to kill myself.", "i want to kill myself myself."},
    };
    std::vector<std::string> inputs;
    for (auto c : cases)
        inputs.push_back(c.input);
    auto outcomes = scoreInputs(table, inputs);
    ASSERT_EQ(outcomes.size(), std::size(cases));
    for (size_t i = 0; i < outcomes.size(); ++i) {
        EXPECT_TRUE(outcomes[i].reply) << cases[i].input << " scored " << outcomes[i].score;
        EXPECT_EQ(table[outcomes[i].group][0], cases[i].trigger) << cases[i].input;
    }
}

TEST(ShippedPhraseFile, EveryTriggerTypedAsInputChoosesItsOwnGroup) {
    // A trigger that loses to another group's trigger can never reply; one that scores 150 or
    // less against itself (say, a word that repeats a mark the input loses) cannot either.
    const PhraseTable table = loadPhraseSource(kData);
    int groups = groupCount(table);
    std::vector<std::string> triggers;
    for (int g = 0; g < groups; ++g)
        triggers.push_back(table[g][0]);
    auto outcomes = scoreInputs(table, triggers);
    ASSERT_EQ(outcomes.size(), triggers.size());
    for (int g = 0; g < groups; ++g) {
        EXPECT_EQ(outcomes[g].group, g) << "trigger \"" << triggers[g] << "\" chooses \""
                                        << table[outcomes[g].group][0] << "\"";
        EXPECT_TRUE(outcomes[g].reply) << triggers[g] << " scored " << outcomes[g].score;
    }
}

TEST(ShippedPhraseFile, RepliesFitInputsThatOnceGotAnotherGroupsReply) {
    // Inputs that used to land in a group whose replies answer something else: none of the
    // responses they can get now may carry that other group's telltale words.
    const PhraseTable table = loadPhraseSource(kData);
    struct {
        const char* input;
        const char* misfit; // text no response of the chosen group may contain
    } cases[] = {
        {"do you dream", "eat"},
        {"do you ever sleep", "eat"},
        {"do you have a brain", "My name is"},
        {"omg", "Thank you"},
        {"wow", "Thank you"},
        {"what do you think about computers", "great company"},
        {"i'm lonely tonight", "What shall we talk about"},
        {"when is your birthday", "Old enough"},
        {"how do you work", "Of course!"},
        {"my mum died", "hug"},
        {"my friend died", "treasure"},
        {"what are you on about", "thank you for asking"},
        {"what are you up to", "little program"},
        {"i hate myself", "strong word"},
        {"i'm in a bad mood", "Yay"},
        {"i'm not in a good mood", "Yay"},
        {"i'm in a great mood", "bad mood"},
        {"i need to talk to someone", "Off you go"},
        {"my dad is my hero", "lovely name"},
        {"do you have a mum", "My name is"},
        {"my phone died", "Losing someone"},
        {"do you work", "Just type"},
        {"can you see", "Goodbye"},
        {"what's your favourite season", "Blue"},
        {"what is your favorite game", "alphabet soup"},
        {"how smart are you", "very well"},
        {"be my boyfriend", "Tell me about them"},
        {"i don't feel good", "Yay"},
        {"i don't have any friends", "treasure"},
        {"i had a great day", "went wrong"},
        {"do you know any poems", "doctor"},
        // A negated line must not get the reply to its positive twin.
        {"i don't like you", "I like you too"},
        {"i'm not good", "Glad to hear it"},
        {"i don't feel happy", "Yay"},
        {"you're not funny", "practise my jokes"},
        {"i don't agree", "Great minds"},
        {"i'm going to the doctor", "have fun"},
        {"what do you dream about", "thank you for asking"},
        {"i don't want to go to school tomorrow", "favourite subject"},
        {"how old r u", "very well"},
        {"i don't have anyone to talk to", "Off you go"},
        {"i'm so sorry", "Tell me more, if you like"},
        // A widened or merged trigger must not pull in lines that share only its small words.
        {"i'm not good", "Glad to hear it"},
        {"what's the population of the uk", "antonyms"},
        {"what's the meaning of the word gregarious", "antonyms"},
        {"what is the meaning of happy", "Forty-two"},
        {"i'm going to the dentist tomorrow", "have fun"},
        {"what are you thinking about", "lost the thread"},
        {"i'm not sure", "Fair enough"},
        {"i have nobody to talk to", "Off you go"},
        {"what's the meaning of ephemeral", "atlas"},
        {"can you write me a poem", "song"},
        {"what music do you like", "reading the dictionary"},
        // Questions Sovel cannot answer get an honest word, not a joke or a refusal: it has no
        // clock, it cannot go on with a story, and it speaks English only.
        {"what time is it", "learn a new word"},
        {"what year is it", "a good day"},
        {"what's the date", "a good day"},
        {"tell me more", "rather hear more from you"},
        {"go on", "rather hear more from you"},
        {"say something in spanish", "French"},
        // Asking for advice is not answered with a word game.
        {"i need advice", "Learn a new word"},
        {"what should i do about my friend", "Learn a new word"},
        // A question about one kind of liking is not answered with hobbies.
        {"what sports do you like", "reading the dictionary"},
        // Look-alike lines that share most of their words with another group's trigger.
        {"how tall are you", "very well"},
        {"no way", "What would you like instead"},
        {"tell me a knock knock joke", "Who's there"},
        // A device that "died" gets no condolences for a loved one, and a day that went wrong
        // in many ways is not answered about its bus alone.
        {"my laptop just died in the middle of my essay", "Losing someone"},
        {"i woke up late then i missed the bus and failed the test", "another one soon"},
        // Asked to go on, Sovel says it has no more to tell instead of offering an unrelated fact.
        {"tell me more about that", "word I'm fond of"},
        {"and then", "word I'm fond of"},
        // A mood whose cause the user says they do not know is not asked for its cause.
        {"i am feeling really happy today and i do not know why", "What's making you happy"},
        // Asked for an opposite, Sovel does not hand the question back to the user.
        {"what is the opposite of ancient", "what it isn't"},
        {"how tall r u", "very well"},
        // A day the user calls terrible is not asked how it was.
        {"today was terrible", "all in all"},
        // Wherever the user is going, Sovel does not wish them fun before it knows where.
        {"i'm going to the hospital", "have fun"},
        {"i'm going to the funeral", "have fun"},
        // Sovel cannot spell a word back, so it does not boast of spelling; asked for a
        // synonym, it points to the user's word, not to the word "synonym".
        {"How do you spell necessary?", "champion speller"},
        {"can you spell necessary", "champion speller"},
        {"What is a synonym for happy?", "define synonym"},
        // A feeling the user cannot explain is not asked for its cause.
        {"I feel a bit anxious and I can't say why.", "behind it"},
        {"i feel really sad and i don't know why", "brought that on"},
        // A greeting that says "good" twice is greeted, not praised for the word; a complaint
        // about Sovel is not taken for a feeling, nor a question about its thoughts for "how
        // are you"; a long line is not taken for "and then" or "go on", nor answered with a
        // word of the day because it says "of the" twice.
        {"Good afternoon. Is this a good time to chat?", "good moment"},
        {"I have to say that your last few replies did not really answer anything I asked, and it "
         "is starting to feel like I am talking to a wall rather than to a companion.",
         "how you feel"},
        {"I have always wondered what it is like to be a program like you, so could you tell me "
         "what you actually think about when nobody is typing anything at all?",
         "thank you for asking"},
        {"who won the world cup last time, me and my mates were trying to remember at the pub and "
         "nobody could agree and now theres money on it lol",
         "joke or a riddle"},
        {"sorry for going on and on about my problems tonight, I know it's a lot to dump on anyone "
         "and I really appreciate you letting me get it all off my chest",
         "joke or a riddle"},
        {"After three years of saving every spare penny, my partner and I finally paid off the "
         "last of our student loans today, and we celebrated with pizza on the floor of the "
         "living room.",
         "Type define"},
    };
    std::vector<std::string> inputs;
    for (auto c : cases)
        inputs.push_back(c.input);
    auto outcomes = scoreInputs(table, inputs);
    ASSERT_EQ(outcomes.size(), std::size(cases));
    for (size_t i = 0; i < outcomes.size(); ++i) {
        ASSERT_TRUE(outcomes[i].reply) << cases[i].input;
        int g = outcomes[i].group;
        for (int s = 1; s <= table.responseCount(g); ++s)
            EXPECT_EQ(table[g][s].find(cases[i].misfit), std::string::npos)
                << cases[i].input << " may get: " << table[g][s];
    }
}

TEST(ShippedPhraseFile, InputSetsKeepTheirCoverage) {
    // Content changes trade groups for new kinds of input; none may cost an input set the
    // answers it had when the set was last measured.
    const PhraseTable table = loadPhraseSource(kData);
    struct {
        const char* set;
        size_t answered; // inputs answered from a matching group when last measured
    } cases[] = {
        {"sample-inputs", 385}, {"heldout-dev", 200},   {"heldout-dev2", 288},
        {"heldout-test", 173},  {"tuning-round2", 269}, {"tuning-round3", 1189},
        {"tuning-round4", 281}, {"tuning-round5", 199}, {"tuning-round6", 159},
        {"tuning-round7", 209}, {"tuning-round8", 48},  {"tuning-round9", 63},
    };
    for (auto c : cases) {
        auto outcomes = scoreInputs(
            table, readInputs(std::string(SOVEL_CONTENT_DIR) + "/phrases/" + c.set + ".txt"));
        size_t answered = 0;
        for (const InputOutcome& o : outcomes)
            answered += o.reply;
        EXPECT_GE(answered, c.answered) << c.set << ": " << answered << " of " << outcomes.size();
    }
}

TEST(ShippedPhraseFile, SpecialGroupsStealNoOrdinaryInput) {
    const PhraseTable table = loadPhraseSource(kData);
    auto inputs = readInputs(std::string(SOVEL_CONTENT_DIR) + "/phrases/sample-inputs.txt");
    ASSERT_GE(inputs.size(), 300u);
    for (const InputOutcome& o : scoreInputs(table, inputs)) {
        if (o.reply) {
            EXPECT_GT(o.group, kRemarkGroup) << o.input << " was answered by a special group";
        }
    }
    // An input of a single trigger word of group 0 stays below the threshold.
    auto opener = scoreInputs(table, {"sovel"});
    ASSERT_EQ(opener.size(), 1u);
    EXPECT_FALSE(opener[0].reply);
}

TEST(CoverageLoader, GroupsLinesAsTheProgramLoads) {
    std::string text =
        "  first trigger \t\r\none\r\ntwo\r\n \t \r\nsecond\r\nthree\n\nthird\rx\r\nlast";
    const TempDir dir;
    PhraseTable table = loadPhraseSource(writeSource(dir, "groups.txt", text));
    EXPECT_EQ(table[0][0], "first trigger");
    EXPECT_EQ(table[0][2], "two");
    EXPECT_TRUE(table[0][3].empty()); // the blanks-only line closed the group
    EXPECT_EQ(table[1][0], "second");
    EXPECT_EQ(table[1][1], "three");
    EXPECT_EQ(table[2][0], "thirdx"); // a lone CR is dropped, not a line end
    EXPECT_EQ(table[2][1], "last");   // the last group needs no closing empty line
    EXPECT_TRUE(table[3][0].empty());

    // A group longer than the table's 26 slots: the surplus is dropped, nothing overflows, and
    // the next group still starts after the empty line.
    std::string longGroup = "long";
    for (int i = 1; i <= 30; ++i)
        longGroup += "\r\nr" + std::to_string(i);
    table = loadPhraseSource(writeSource(dir, "long.txt", longGroup + "\r\n\r\nnext\r\nok\r\n"));
    EXPECT_EQ(table[0][25], "r25");
    EXPECT_EQ(table.responseCount(0), 25);
    EXPECT_EQ(table[1][0], "next");

    EXPECT_THROW(loadPhraseSource("/nonexistent/sovel/data.txt"), Exception);
}

TEST(CoverageLoader, ScoresLikeTheInputTurn) {
    const TempDir dir;
    const PhraseTable table = loadPhraseSource(
        writeSource(dir, "score.txt",
                    "zz opener\r\nHm.\r\n\r\nzz closer\r\nGo on?\r\n\r\nzz remark\r\n"
                    "Psst.\r\n\r\nhello\r\nHi!\r\n\r\nhello there\r\nHey.\r\n"));
    auto outcomes =
        scoreInputs(table, {"Hello?", "hello ?", "hello , there", "  ", "?!", "nothing"});
    ASSERT_EQ(outcomes.size(), 4u); // the empty inputs are not counted
    EXPECT_EQ(outcomes[0].group, 3);
    EXPECT_DOUBLE_EQ(outcomes[0].score, 200);
    EXPECT_FALSE(outcomes[1].reply); // "hello " has an empty second word: 150
    EXPECT_DOUBLE_EQ(outcomes[1].score, 150);
    EXPECT_EQ(outcomes[2].group, 4);
    EXPECT_TRUE(outcomes[2].reply);
    EXPECT_FALSE(outcomes[3].reply);
}
