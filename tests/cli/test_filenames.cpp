// File names as bytes: what is UTF-8 reads as itself, every other byte is
// kept apart so that it is never taken for another character.
#include "cli/filenames.h"

#include <gtest/gtest.h>

namespace tinctora::cli {
namespace {

struct NameCase {
    const char* name;
    QByteArray bytes;
    bool representable;
    QString shown;
};

class FileNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(FileNames, DecodeAndShow)
{
    const NameCase& c = GetParam();
    const QString name = decodeFileName(c.bytes);
    EXPECT_EQ(isRepresentable(name), c.representable);
    EXPECT_EQ(shownFileName(name).toStdString(), c.shown.toStdString());
    if (c.representable) {
        EXPECT_EQ(name.toUtf8(), c.bytes);
    }
}

const NameCase kCases[] = {
    {"Ascii", "color.ini", true, QStringLiteral("color.ini")},
    {"Japanese", "\xE9\x85\x8D\xE8\x89\xB2.ini", true, QStringLiteral("配色.ini")},
    {"BeyondTheBasicPlane", "\xF0\x9F\x8E\xA8.ini", true, QStringLiteral("\U0001F3A8.ini")},
    // U+FFFD written out is a real character, not a byte that failed.
    {"ReplacementCharacterItself", "\xEF\xBF\xBD", true, QStringLiteral("\uFFFD")},
    {"Cp932", "\x83\x65\x83\x58\x83\x67.ini", false, QStringLiteral("\\x83e\\x83X\\x83g.ini")},
    {"OverlongSlash", "\xC0\xAF", false, QStringLiteral("\\xC0\\xAF")},
    {"EncodedSurrogate", "\xED\xA0\x80", false, QStringLiteral("\\xED\\xA0\\x80")},
    {"PastTheLastCodePoint", "\xF4\x90\x80\x80", false, QStringLiteral("\\xF4\\x90\\x80\\x80")},
    {"CutShortAtTheEnd", "a\xE9\x85", false, QStringLiteral("a\\xE9\\x85")},
};
INSTANTIATE_TEST_SUITE_P(Bytes, FileNames, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tinctora::cli
