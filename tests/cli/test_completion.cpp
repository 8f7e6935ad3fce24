// The bash completion of tinctora-cli, sourced into a bash that has read no
// start-up file: it must work without the bash-completion package too.
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace tinctora {
namespace {

// Types command lines into the completion function and compares what it offers. complete() builds
// a small script and runs it in a separate bash process that sources the completion file, fills in
// the variables bash itself would set and prints the replies one per line. The table of cases runs
// in a folder with known files and without the bash-completion package. The last test repeats a
// few of its lines with the package loaded and expects the same replies.
const QString kCompletion = QStringLiteral(TINCTORA_SOURCE_DIR "/packaging/tinctora-cli.bash-completion");
// Where Debian's bash-completion package keeps its functions.
const QString kBashCompletion = QStringLiteral("/usr/share/bash-completion/bash_completion");

struct Completion {
    // Stays -1 when bash did not finish in time, which tells that apart from a run that offered
    // nothing.
    int exitCode = -1;
    QStringList replies;
    QString errors;
};

// The replies to a command line being typed: the words so far, the last one
// the word under the cursor.
Completion complete(const QStringList& words, const QString& folder, bool withPackage = false)
{
    QString script;
    // The package is sourced first, so its functions exist before the completion file is read.
    // Exit codes 3 and 4 tell which of the two files could not be sourced.
    if (withPackage)
        script += QStringLiteral("source '%1' || exit 3\n").arg(kBashCompletion);
    // bash -c puts the argument after the script into $0 and the completion file into $1; after
    // the shift, "$@" is the typed words alone. For tinctora-cli d there are two, so COMP_CWORD is
    // 1 and points at d. The function gets the command, the current word and the one before it, as
    // bash passes them to a function set with complete -F.
    script += QStringLiteral("source \"$1\" || exit 4\nshift\n"
                             "COMP_WORDS=(\"$@\")\nCOMP_CWORD=$(($# - 1))\n"
                             "COMP_LINE=\"$*\"\nCOMP_POINT=${#COMP_LINE}\n"
                             "_tinctora_cli tinctora-cli \"${COMP_WORDS[COMP_CWORD]}\" \"${COMP_WORDS[COMP_CWORD - 1]}\"\n"
                             "printf '%s\\n' \"${COMPREPLY[@]}\"\n");
    QProcess bash;
    bash.setWorkingDirectory(folder);
    bash.start(QStringLiteral("bash"),
               QStringList{QStringLiteral("--norc"), QStringLiteral("--noprofile"), QStringLiteral("-c"), script,
                           QStringLiteral("bash"), kCompletion} +
                   words);
    Completion c;
    if (!bash.waitForFinished(30000))
        return c;
    c.exitCode = bash.exitCode();
    // With no replies printf still prints one empty line, which SkipEmptyParts drops, so the list
    // is empty and not one empty string.
    c.replies = QString::fromUtf8(bash.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // The order is by character code, the one the expected lists are written in: --version, then
    // -V, then -h.
    c.replies.sort();
    c.errors = QString::fromUtf8(bash.readAllStandardError());
    return c;
}

struct CompletionCase {
    const char* name;
    // Starts with the command itself; a last word of "" stands for a cursor after a space.
    QStringList words;
    QStringList replies;  // sorted
};

void PrintTo(const CompletionCase& c, std::ostream* os)
{
    *os << c.name;
}

class CompletesWithoutThePackage : public ::testing::TestWithParam<CompletionCase> {
protected:
    void SetUp() override
    {
        dir.writeLines(QStringLiteral("a.ini"), QStringLiteral("// a\n"));
        dir.writeLines(QStringLiteral("b.png"), QStringLiteral("b\n"));
        // A fatal failure in SetUp keeps the test body from running, so the folder cases do not
        // run without pictures.
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("pictures")));
    }
    test::ProgramFolder dir;
};

TEST_P(CompletesWithoutThePackage, TheWordUnderTheCursor)
{
    const Completion c = complete(GetParam().words, dir.path());
    EXPECT_EQ(c.exitCode, 0) << c.errors.toStdString();
    // The exit code is that of the script's last command, printf, so a call to a missing function
    // can still end with 0; bash's message about it shows up here.
    EXPECT_EQ(c.errors, QString()) << "bash-completion's functions are not there";
    EXPECT_EQ(c.replies, GetParam().replies);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CompletesWithoutThePackage,
    ::testing::Values(
        CompletionCase{"commands", {"tinctora-cli", ""},
                       {"--help", "--version", "-V", "-h", "check", "convert", "derive", "diff", "gallery", "normalize",
                        "preview", "render"}},
        CompletionCase{"command_begun", {"tinctora-cli", "d"}, {"derive", "diff"}},
        CompletionCase{"check_options", {"tinctora-cli", "check", "--"},
                       {"--", "--contrast", "--fix", "--format", "--help", "--min", "--output", "--strict", "--suggest",
                        "--vision"}},
        CompletionCase{"derive_options", {"tinctora-cli", "derive", "--"},
                       {"--", "--dark", "--help", "--light", "--min", "--output"}},
        CompletionCase{"diff_options", {"tinctora-cli", "diff", "-"}, {"--", "--exact", "--format", "--help"}},
        CompletionCase{"preview_options", {"tinctora-cli", "preview", "--"}, {"--", "--help", "--output", "--to-dir"}},
        CompletionCase{"normalize_options", {"tinctora-cli", "normalize", "--"}, {"--", "--help", "--output"}},
        CompletionCase{"gallery_options", {"tinctora-cli", "gallery", "--"},
                       {"--", "--help", "--jobs", "--output", "--sort", "--vision"}},
        CompletionCase{"render_options", {"tinctora-cli", "render", "--"},
                       {"--", "--help", "--jobs", "--output", "--to-dir", "--vision"}},
        CompletionCase{"no_count", {"tinctora-cli", "render", "--jobs", ""}, {}},
        // A count is no command either.
        CompletionCase{"command_after_a_count", {"tinctora-cli", "--jobs", "4", "gallery", "--s"}, {"--sort"}},
        CompletionCase{"visions", {"tinctora-cli", "render", "--vision", ""}, {"deuteranopia", "protanopia", "tritanopia"}},
        CompletionCase{"formats", {"tinctora-cli", "check", "--format", "j"}, {"json"}},
        CompletionCase{"orders", {"tinctora-cli", "gallery", "--sort", ""}, {"contrast", "name"}},
        CompletionCase{"no_ratio", {"tinctora-cli", "check", "--contrast", "--min", ""}, {}},
        // An option's value is no command: the command after it is.
        CompletionCase{"command_after_an_option", {"tinctora-cli", "--format", "json", "diff", "-"},
                       {"--", "--exact", "--format", "--help"}},
        CompletionCase{"files", {"tinctora-cli", "check", ""}, {"a.ini", "b.png", "pictures"}},
        CompletionCase{"files_begun", {"tinctora-cli", "diff", "a.ini", "a"}, {"a.ini"}},
        CompletionCase{"output_file", {"tinctora-cli", "render", "a.ini", "-o", "b"}, {"b.png"}},
        CompletionCase{"folders_only", {"tinctora-cli", "render", "--to-dir", ""}, {"pictures"}},
        // gallery's operand is a folder of schemes.
        CompletionCase{"gallery_folder", {"tinctora-cli", "gallery", ""}, {"pictures"}},
        CompletionCase{"gallery_output_is_a_file", {"tinctora-cli", "gallery", "pictures", "-o", "b"}, {"b.png"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CompletesWithThePackage, TheSameCommandsAndOptions)
{
    if (!QFileInfo::exists(kBashCompletion))
        GTEST_SKIP() << "the bash-completion package is not installed";
    test::ProgramFolder dir;
    for (const QStringList& words : {QStringList{"tinctora-cli", ""}, QStringList{"tinctora-cli", "check", "--"},
                                     QStringList{"tinctora-cli", "render", "--vision", ""}}) {
        // Only agreement is checked here; the table above holds the expected lists for the run
        // without the package.
        const Completion with = complete(words, dir.path(), true);
        const Completion without = complete(words, dir.path());
        EXPECT_EQ(with.exitCode, 0) << with.errors.toStdString();
        EXPECT_EQ(with.replies, without.replies) << words.join(u' ').toStdString();
    }
}

}  // namespace
}  // namespace tinctora
