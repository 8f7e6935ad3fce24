// The manual pages, English and Japanese, in step with tinctora-cli --help:
// the same command lines, commands, options and exit statuses.
#include "cli/commandline.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>

namespace tinctora {
namespace {

// Reads the two manual page sources and compares them with cli::helpText(). section() cuts a page
// at its .SH headings, shown() and tags() turn roff lines into plain text, and helpSection() cuts
// the help at its blank lines; each test then compares one part of the two. The tests run once for
// each Page, which names a source file and its headings in that language.
struct Page {
    const char* name;
    const char* file;
    const char* synopsis;  // the headings of the page's sections
    const char* commands;
    const char* options;
    const char* exitStatus;
};

void PrintTo(const Page& page, std::ostream* os)
{
    *os << page.name;
}

QStringList sourceLines(const char* file)
{
    QFile page(QStringLiteral(TINCTORA_SOURCE_DIR "/packaging/") + QLatin1String(file));
    // ASSERT needs a void function, so a missing file is recorded as a failure here and one empty
    // line is returned.
    EXPECT_TRUE(page.open(QIODevice::ReadOnly)) << file;
    return QString::fromUtf8(page.readAll()).split(u'\n');
}

// The lines of a section: from its heading to the next.
QStringList section(const QStringList& lines, const QString& heading)
{
    const qsizetype from = lines.indexOf(QStringLiteral(".SH ") + heading);
    EXPECT_GE(from, 0) << heading.toStdString();
    QStringList body;
    for (qsizetype i = from + 1; i < lines.size() && !lines[i].startsWith(QStringLiteral(".SH ")); ++i)
        body << lines[i];
    return body;
}

// A macro's arguments, quotes taken off.
QStringList arguments(const QString& text)
{
    QStringList out;
    // Quoted text is one argument, spaces included: check " [" file gives check, [ with its
    // leading space, and file. The raw string has its own delimiter because the pattern contains
    // )".
    static const QRegularExpression argument(QStringLiteral(R"re("([^"]*)"|(\S+))re"));
    for (auto it = argument.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        out << (m.hasCaptured(1) ? m.captured(1) : m.captured(2));
    }
    return out;
}

// A source line as it reads on the page: the font macros' words, those of
// the alternating ones (.BR, .IR ...) joined without a space.
QString shown(const QString& line)
{
    QString text;
    // A one-letter macro sets its arguments with spaces between them, a two-letter one without: .B
    // check file reads check file, and .BR check " [" file ] reads check [file].
    static const QRegularExpression macro(QStringLiteral(R"(^\.(B|I|BR|RB|IR|RI|BI|IB)\s+(.*)$)"));
    if (const auto m = macro.match(line); m.hasMatch())
        text = arguments(m.captured(2)).join(m.captured(1).size() == 1 ? QStringLiteral(" ") : QString());
    else
        text = line;
    return text.replace(QStringLiteral("\\-"), QStringLiteral("-"))
        .remove(QStringLiteral("\\&"))
        .remove(QRegularExpression(QStringLiteral(R"(\\f[BIR])")));
}

// The items of a tagged list: the text of the line after each .TP.
QStringList tags(const QStringList& body)
{
    QStringList out;
    for (qsizetype i = 0; i + 1 < body.size(); ++i) {
        if (body[i] == u".TP")
            out << shown(body[i + 1]);
    }
    return out;
}

QStringList optionNames(const QString& text)
{
    QStringList names;
    // A name starts at the beginning or after a space or comma, so -o, --output gives both names
    // while the hyphen inside --to-dir starts no second one.
    static const QRegularExpression option(QStringLiteral(R"((?:^|[\s,])(--?[A-Za-z-]*))"));
    for (auto it = option.globalMatch(text); it.hasNext();)
        names << it.next().captured(1);
    return names;
}

// What --help says, section by section.
QStringList helpSection(const QString& heading)
{
    const QStringList lines = cli::helpText().split(u'\n');
    QStringList body;
    // i is 0 when the heading is missing, which ends the loop at once and leaves the list empty.
    for (qsizetype i = lines.indexOf(heading) + 1; i > 0 && i < lines.size() && !lines[i].isEmpty(); ++i)
        body << lines[i];
    return body;
}

class ManualPage : public ::testing::TestWithParam<Page> {};

TEST_P(ManualPage, HasTheCommandLinesOfTheHelp)
{
    QStringList page;
    QString current;
    for (const QString& line : section(sourceLines(GetParam().file), QString::fromUtf8(GetParam().synopsis))) {
        // .br ends a command line; the source lines between two of them are joined with a space,
        // and roff comments are left out.
        if (line == u".br") {
            page << current;
            current.clear();
        } else if (!line.startsWith(QStringLiteral(".\\\""))) {
            current += (current.isEmpty() ? QString() : QStringLiteral(" ")) + shown(line);
        }
    }
    if (!current.isEmpty())
        page << current;
    QStringList help;
    for (const QString& line : helpSection(QStringLiteral("使い方:")))
        help << line.trimmed();
    EXPECT_EQ(page.join(u'\n').toStdString(), help.join(u'\n').toStdString());
}

TEST_P(ManualPage, DescribesEveryCommandOfTheHelp)
{
    QStringList help;
    // Exactly two spaces before the name: continuation lines, indented deeper, do not count as
    // commands.
    static const QRegularExpression command(QStringLiteral(R"(^  ([a-z]+)\s)"));
    for (const QString& line : helpSection(QStringLiteral("コマンド:"))) {
        if (const auto m = command.match(line); m.hasMatch())
            help << m.captured(1);
    }
    ASSERT_FALSE(help.isEmpty());
    // Neither list is sorted, so the page has to keep the help's order too.
    EXPECT_EQ(tags(section(sourceLines(GetParam().file), QString::fromUtf8(GetParam().commands))), help);
}

TEST_P(ManualPage, DescribesEveryOptionOfTheHelp)
{
    QStringList help, page;
    for (const QString& line : helpSection(QStringLiteral("オプション:"))) {
        // The text before the first double space is the option column; an option mentioned in the
        // description after it is not counted.
        if (line.startsWith(QStringLiteral("  -")))
            help << optionNames(line.trimmed().section(QStringLiteral("  "), 0, 0));
    }
    for (const QString& tag : tags(section(sourceLines(GetParam().file), QString::fromUtf8(GetParam().options))))
        page << optionNames(tag);
    // Sorted, so order is free, but a name listed twice on one side has to be there twice on the
    // other.
    help.sort();
    page.sort();
    ASSERT_FALSE(help.isEmpty());
    EXPECT_EQ(page.join(u' ').toStdString(), help.join(u' ').toStdString());
}

TEST_P(ManualPage, NamesEveryExitStatusAndWhatGivesOne)
{
    const QStringList body = section(sourceLines(GetParam().file), QString::fromUtf8(GetParam().exitStatus));
    EXPECT_EQ(tags(body), (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")}));
    const qsizetype one = body.indexOf(QStringLiteral(".B 1"));
    const qsizetype two = body.indexOf(QStringLiteral(".B 2"));
    ASSERT_TRUE(one >= 0 && two > one);
    QString text;
    // Only the lines between the tags for 1 and 2 are searched, with a space added so that words
    // on neighbouring lines do not run together.
    for (qsizetype i = one + 1; i < two; ++i)
        text += shown(body[i]) + u' ';
    // The help's exit status line names the same causes of a 1.
    const QString help = cli::helpText().section(QStringLiteral("終了コード:"), 1);
    for (const QString& cause : {QStringLiteral("check"), QStringLiteral("--strict"), QStringLiteral("--contrast"),
                                 QStringLiteral("diff")}) {
        EXPECT_TRUE(text.contains(cause)) << cause.toStdString() << " in " << text.toStdString();
        EXPECT_TRUE(help.contains(cause)) << cause.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, ManualPage,
                         ::testing::Values(Page{"English", "tinctora-cli.1.in", "SYNOPSIS", "COMMANDS", "OPTIONS",
                                                "EXIT STATUS"},
                                           Page{"Japanese", "tinctora-cli.ja.1.in", "書式", "コマンド", "オプション",
                                                "終了ステータス"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tinctora
