// For any document the reader accepts: saving it and reading the file again
// gives the same document text, and the file holds exactly that text in CP932.
// Documents come from the shipped and test files and from a seeded generator
// that writes what users write: spaces the format drops, comments in Japanese,
// tabs and ideographic spaces, lone CRs and LFs, a missing last line end.
#include "core/document/colorini.h"
#include "core/text/cp932.h"
#include "files/textfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace tinctora {
namespace {

std::string escaped(std::u16string_view text)
{
    std::string out;
    for (const char16_t c : text) {
        if (c == u'\r')
            out += "\\r";
        else if (c == u'\n')
            out += "\\n\n";
        else if (c >= 0x20 && c < 0x7F)
            out += static_cast<char>(c);
        else
            out += "\\u" + std::to_string(static_cast<unsigned>(c));
    }
    return out;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class SaveReadProperty : public ::testing::Test {
protected:
    // Reads bytes as a load does; for an accepted document, saves it and reads
    // it back. Returns whether the reader accepted it.
    bool checkDocumentOf(const QByteArray& bytes)
    {
        const QString source = m_dir.filePath(QStringLiteral("source.ini"));
        const QString saved = m_dir.filePath(QStringLiteral("saved.ini"));
        {
            QFile file(source);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            EXPECT_EQ(file.write(bytes), bytes.size());
        }
        const TextFileRead read = readTextLines(source, Cp932Check::RoundTrip);
        if (read.error)
            return false;
        const ColorIniRead document = readColorIni(read.lines);
        if (document.error != ColorIniRead::Error::None)
            return false;
        SCOPED_TRACE("document:\n" + escaped(document.text));

        EXPECT_FALSE(writeTextFile(saved, document.text, WriteTarget::Document).has_value());
        const auto expected = cp932::encode(document.text);
        EXPECT_TRUE(expected.has_value());
        EXPECT_EQ(fileBytes(saved), QByteArray::fromStdString(expected.value_or(std::string())));

        const TextFileRead again = readTextLines(saved, Cp932Check::RoundTrip);
        EXPECT_FALSE(again.error.has_value());
        const ColorIniRead reread = readColorIni(again.lines);
        EXPECT_EQ(reread.error, ColorIniRead::Error::None);
        EXPECT_EQ(escaped(reread.text), escaped(document.text));
        return true;
    }

    QTemporaryDir m_dir;
};

TEST_F(SaveReadProperty, HoldsForTheShippedAndTestFiles)
{
    QStringList files{QStringLiteral(TINCTORA_SOURCE_DIR "/data/color.ini"),
                      QStringLiteral(TINCTORA_SOURCE_DIR "/tests/core/preview/fixtures/scheme.ini")};
    const QDir corpus(QStringLiteral(TINCTORA_SOURCE_DIR "/tests/fuzz/corpus/colorini"));
    for (const QString& name : corpus.entryList(QDir::Files, QDir::Name))
        files << corpus.filePath(name);
    int accepted = 0;
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        accepted += checkDocumentOf(fileBytes(file)) ? 1 : 0;
    }
    // The shipped scheme, the page fixture and the corpus's good files at least.
    EXPECT_GE(accepted, 5);
}

// Generates file text line by line, most of it valid.
class DocumentGenerator {
public:
    explicit DocumentGenerator(unsigned seed) : m_random(seed) {}

    std::u16string next()
    {
        std::u16string text;
        if (chance(95))
            text += kHeaderLine;
        else
            text += u"// Sorrel color" + anyText(10);
        const int lines = pick(0, 40);
        for (int i = 0; i < lines; ++i) {
            text += lineEnd();
            text += chance(30) ? commentLine() : itemLine();
        }
        if (chance(90))
            text += u"\r\n";
        return text;
    }

private:
    bool chance(int percent) { return pick(1, 100) <= percent; }
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    char16_t oneOf(std::u16string_view set) { return set[static_cast<std::size_t>(pick(0, int(set.size()) - 1))]; }

    // CR LF mostly; a lone CR ends a line too.
    std::u16string lineEnd() { return chance(95) ? u"\r\n" : u"\r"; }

    std::u16string anyText(int most)
    {
        // ASCII, kana, kanji, the characters where Microsoft's table differs,
        // half-width kana, NEC row 13, tabs, ideographic spaces and lone LFs.
        static constexpr std::u16string_view kPool =
            u"abcXYZ019 =_-.,:;()\"'#/\\\tレスアンカ本文色背景設定\u3000\uFF5E\uFF3C\u2460\u2225\uFF71\uFF9E\n";
        std::u16string out;
        for (int n = pick(0, most); n > 0; --n)
            out += oneOf(kPool);
        return out;
    }

    std::u16string spaces() { return std::u16string(static_cast<std::size_t>(pick(0, 2)), u' '); }

    std::u16string commentLine() { return u"//" + anyText(30); }

    std::u16string itemLine()
    {
        static constexpr std::u16string_view kKey = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789";
        static constexpr std::u16string_view kHex = u"0123456789ABCDEFabcdef";
        std::u16string line = spaces();
        for (int n = pick(1, 20); n > 0; --n) {
            line += oneOf(kKey);
            if (chance(5))
                line += u' ';
        }
        line += spaces() + u"=" + spaces();
        // Now and then a value the reader refuses.
        line += chance(97) ? u"0x" : u"0X";
        for (int n = pick(0, 6); n > 0; --n) {
            line += chance(90) ? oneOf(kHex) : oneOf(u" \t\u3000=");
        }
        if (chance(5))
            line += anyText(8);
        return line;
    }

    std::mt19937 m_random;
};

TEST_F(SaveReadProperty, HoldsForGeneratedDocuments)
{
    DocumentGenerator generator(20261222);
    constexpr int kDocuments = 600;
    int accepted = 0;
    for (int i = 0; i < kDocuments; ++i) {
        const std::u16string text = generator.next();
        SCOPED_TRACE("generated document " + std::to_string(i) + ":\n" + escaped(text));
        const auto bytes = cp932::encode(text);
        ASSERT_TRUE(bytes.has_value());
        accepted += checkDocumentOf(QByteArray::fromStdString(*bytes)) ? 1 : 0;
        if (HasFailure())
            break;
    }
    // The property says nothing about documents the reader refuses: most must pass.
    EXPECT_GE(accepted, kDocuments / 2);
}

}  // namespace
}  // namespace tinctora
