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
    // Characters a terminal obeys or that reorder the line are shown by their
    // UTF-8 bytes, in the notation of the bytes above.
    {"TerminalTitle", "\x1B]0;owned\x07.ini", true, QStringLiteral("\\x1B]0;owned\\x07.ini")},
    {"ClearScreen", "\x1B[2J.ini", true, QStringLiteral("\\x1B[2J.ini")},
    {"NulTabAndLineEnds", QByteArray("\0\t\n\r.ini", 8), true, QStringLiteral("\\x00\\x09\\x0A\\x0D.ini")},
    {"UnitSeparator", "\x1F", true, QStringLiteral("\\x1F")},
    {"Delete", "a\x7F", true, QStringLiteral("a\\x7F")},
    {"C1Controls", "\xC2\x80\xC2\x85\xC2\x9B\xC2\x9F", true, QStringLiteral("\\xC2\\x80\\xC2\\x85\\xC2\\x9B\\xC2\\x9F")},
    {"LineAndParagraphSeparators", "\xE2\x80\xA8\xE2\x80\xA9", true, QStringLiteral("\\xE2\\x80\\xA8\\xE2\\x80\\xA9")},
    {"EmbeddingsAndOverrides", "\xE2\x80\xAA\xE2\x80\xAE", true, QStringLiteral("\\xE2\\x80\\xAA\\xE2\\x80\\xAE")},
    {"RightToLeftOverride", "\xE2\x80\xAEgnp.ini", true, QStringLiteral("\\xE2\\x80\\xAEgnp.ini")},
    {"Isolates", "\xE2\x81\xA6\xE2\x81\xA9", true, QStringLiteral("\\xE2\\x81\\xA6\\xE2\\x81\\xA9")},
    // Their neighbours are ordinary characters: a space, no-break spaces, an
    // unassigned code point.
    {"Neighbours", "\x20\xC2\xA0\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA", true,
     QStringLiteral(" \u00A0\u202F\u2065\u206A")},
    {"BytesAndControlsTogether", "\x83\x1B", false, QStringLiteral("\\x83\\x1B")},
};
INSTANTIATE_TEST_SUITE_P(Bytes, FileNames, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tinctora::cli
