// The tool's own expansion of * and ? on Windows, over one folder of names, as
// cmd.exe hands the operands over.
#include "cli/wildcards.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include <windows.h>

namespace tinctora::cli {
namespace {

struct PatternCase {
    const char* name;
    QStringList operands;  // "{dir}" stands for the folder's path
    QStringList expanded;
};

void PrintTo(const PatternCase& c, std::ostream* os)
{
    *os << c.name;
}

class Wildcards : public ::testing::TestWithParam<PatternCase> {
protected:
    static void SetUpTestSuite()
    {
        s_dir = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(s_dir->isValid());
        const QDir dir(s_dir->path());
        for (const char* name : {"a.ini", "ab.ini", "b.ini", "B2.INI", "c.txt", "noext", "x.ini.bak", "hidden.ini",
                                 "system.ini", "sub/d.ini"}) {
            ASSERT_TRUE(dir.mkpath(QFileInfo(dir.filePath(QString::fromLatin1(name))).path()));
            QFile file(dir.filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name;
        }
        QFile japanese(dir.filePath(QStringLiteral("配色.ini")));
        ASSERT_TRUE(japanese.open(QIODevice::WriteOnly));
        for (const auto& [name, attribute] : {std::pair{"hidden.ini", FILE_ATTRIBUTE_HIDDEN},
                                              std::pair{"system.ini", FILE_ATTRIBUTE_SYSTEM}}) {
            const QString path = QDir::toNativeSeparators(dir.filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(SetFileAttributesW(reinterpret_cast<const wchar_t*>(path.utf16()), attribute)) << name;
        }
        s_previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(s_dir->path()));
    }
    static void TearDownTestSuite()
    {
        QDir::setCurrent(s_previous);
        s_dir.reset();
    }

    static QStringList inDir(QStringList list)
    {
        for (QString& item : list)
            item.replace(QStringLiteral("{dir}"), QDir::toNativeSeparators(s_dir->path()));
        return list;
    }

    static std::unique_ptr<QTemporaryDir> s_dir;
    static QString s_previous;
};

std::unique_ptr<QTemporaryDir> Wildcards::s_dir;
QString Wildcards::s_previous;

TEST_P(Wildcards, StandForTheNamesTheyMatch)
{
    const PatternCase& c = GetParam();
    EXPECT_EQ(expandWildcards(inDir(c.operands)).join(u'|').toStdString(), inDir(c.expanded).join(u'|').toStdString());
}

const PatternCase kCases[] = {
    // Letter case is ignored, in the matching and in the order.
    {"StarOfAnExtension", {"*.ini"}, {"a.ini", "ab.ini", "b.ini", "B2.INI", "配色.ini"}},
    {"QuestionMarkIsOneCharacter", {"?.ini"}, {"a.ini", "b.ini"}},
    // Characters, not bytes: 配色 is two.
    {"TwoQuestionMarks", {"??.ini"}, {"ab.ini", "B2.INI", "配色.ini"}},
    // Folders too, as the system lists them; never "." and "..".
    {"EveryName", {"*"}, {"a.ini", "ab.ini", "b.ini", "B2.INI", "c.txt", "noext", "sub", "x.ini.bak", "配色.ini"}},
    {"InAFolderWithItsSeparatorAsTyped", {"sub\\*.ini", "sub/*.ini"}, {"sub\\d.ini", "sub/d.ini"}},
    {"AnAbsolutePattern", {"{dir}\\*.txt"}, {"{dir}\\c.txt"}},
    // The command then names it as missing.
    {"APatternThatMatchesNothingStays", {"none*.ini"}, {"none*.ini"}},
    {"AWildcardInTheFolderPartStays", {"s*\\d.ini"}, {"s*\\d.ini"}},
    // dir leaves them out too; so only hidden and system files match nothing.
    {"HiddenAndSystemFilesAreLeftOut", {"hidden.*", "sys*.ini"}, {"hidden.*", "sys*.ini"}},
    {"ANameWithoutWildcardsIsKept", {"a.ini", "missing.ini", "hidden.ini"}, {"a.ini", "missing.ini", "hidden.ini"}},
    {"EachOperandInItsPlace", {"c.*", "a.ini", "none?", "?.ini"}, {"c.txt", "a.ini", "none?", "a.ini", "b.ini"}},
};
INSTANTIATE_TEST_SUITE_P(Patterns, Wildcards, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tinctora::cli
