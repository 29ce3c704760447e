// Windows-1252 conversion between the engine's single-byte text and the display.
#include "app/cp1252.h"

#include <QString>
#include <gtest/gtest.h>
#include <string>

TEST(Cp1252, EveryByteSurvivesTheRoundTrip) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    const QString shown = cp1252::toQString(all);
    ASSERT_EQ(shown.size(), 256);
    EXPECT_EQ(cp1252::fromQString(shown), all);
}

TEST(Cp1252, MapsTheCodePageCharacters) {
    struct Case {
        unsigned char byte;
        char16_t unicode;
    };
    const Case cases[] = {
        {0x41, u'A'},   {0x80, 0x20AC}, {0x8A, 0x0160}, {0x92, 0x2019}, {0x96, 0x2013},
        {0x9F, 0x0178}, {0x81, 0x0081}, {0xA0, 0x00A0}, {0xE9, 0x00E9}, {0xFF, 0x00FF},
    };
    for (const Case& c : cases) {
        const std::string byte(1, static_cast<char>(c.byte));
        EXPECT_EQ(cp1252::toQString(byte), QString(QChar(c.unicode))) << int(c.byte);
        EXPECT_EQ(cp1252::fromQString(QString(QChar(c.unicode))), byte) << int(c.byte);
    }
}

TEST(Cp1252, CharactersOutsideTheCodePageAreLeftOut) {
    struct Case {
        QString text;
        std::string bytes;
        bool leftOut;
    };
    const Case cases[] = {
        // U+0100, a CJK character, U+0080 (a C1 control the code page puts the euro sign on), an
        // emoji (a surrogate pair, one character) and a lone surrogate.
        {QString::fromUtf16(u"a\u0100b\u4E2Dc\u0080d\U0001F600e"), "abcde", true},
        {QString::fromUtf16(u"\U0001F600\u65E5"), "", true},
        {QString(QChar(0xD800)) + "x", "x", true},
        {QString::fromUtf16(u"caf\u00E9 \u20AC?"), "caf\xE9 \x80?", false},
    };
    for (const Case& c : cases) {
        bool leftOut = !c.leftOut;
        EXPECT_EQ(cp1252::fromQString(c.text, &leftOut), c.bytes);
        EXPECT_EQ(leftOut, c.leftOut) << c.bytes;
    }
}
