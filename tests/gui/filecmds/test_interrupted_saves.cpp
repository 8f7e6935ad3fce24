// A save rewriting a file in place keeps the old bytes in a copy beside it
// until the new ones are on the disk. A copy found beside a file that is
// loaded tells of a save that was interrupted: the user is told where it is.
#include "files/textfile.h"
#include "gui/platform/platform.h"
#include "support/flowfixture.h"
#include "support/interruptedsave.h"
#include "support/secondname.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tinctora {
namespace {

using test::FormFlow;
using test::readBytes;

using test::kHeader;
const QString kScheme = kHeader + QStringLiteral("RES_BG = 0xF422\nRES_TEXT = 0xFFFF\n");
const QString kOld = QStringLiteral("// old\n// old\nRES_BG=0xFF203040\n");
const QByteArray kCopyBytes("the old bytes of an interrupted save\r\n");

enum class Load { StartUp, Open, OpenRejected, Convert };

struct NoticeCase {
    const char* name;
    Load load;
    bool copy;  // a copy of old bytes beside the file that is loaded
};

void PrintTo(const NoticeCase& c, std::ostream* os)
{
    *os << c.name;
}

class InterruptedSave : public FormFlow, public ::testing::WithParamInterface<NoticeCase> {};

TEST_P(InterruptedSave, IsNoticedAfterASuccessfulLoad)
{
    const NoticeCase& c = GetParam();
    QString loaded;
    // The first lines of the command's own boxes, before the notice and after it.
    QStringList before;
    QStringList after;
    // The copy as a save cut off after making it leaves it. A file still to
    // be written is there already, with a second name that keeps it the
    // same file when it is written.
    auto withCopy = [&](const QString& name) {
        const QString file = folder.file(name);
        if (c.copy) {
            if (!QFile::exists(file)) {
                folder.write(name, QByteArray("// to be written\r\n"));
                EXPECT_TRUE(test::secondName(file, file + QStringLiteral(".second")));
            }
            EXPECT_EQ(test::leaveCopyOfOldBytes(file, kCopyBytes), file + QStringLiteral(".tinctora-backup"));
        }
        return file;
    };

    switch (c.load) {
    case Load::StartUp:
        folder.write(QStringLiteral("color.txt"), readBytes(test::shippedFile(QStringLiteral("color.txt"))));
        folder.writeLines(QStringLiteral("color.ini"), kScheme);
        loaded = withCopy(QStringLiteral("color.ini"));
        form = std::make_unique<Form1>(platform, folder.path());
        form->Form_Load();
        break;
    case Load::Open:
        start(kScheme);
        folder.writeLines(QStringLiteral("next.ini"), kScheme);
        loaded = withCopy(QStringLiteral("next.ini"));
        platform.openAnswers = {loaded};
        form->MENU_FILE_FILE_Click(0);
        break;
    case Load::OpenRejected:
        start(kScheme);
        folder.writeLines(QStringLiteral("bad.ini"), kHeader + QStringLiteral("NOVALUE\n"));
        loaded = withCopy(QStringLiteral("bad.ini"));
        platform.openAnswers = {loaded};
        form->MENU_FILE_FILE_Click(0);
        before << loaded;  // the format warning
        break;
    case Load::Convert: {
        start(kScheme);
        const QString source = folder.writeLines(QStringLiteral("old.ini"), kOld);
        loaded = withCopy(QStringLiteral("new.ini"));
        platform.boxAnswers = {MsgResult::Yes, MsgResult::Yes};
        platform.openAnswers = {source};
        platform.saveAnswers = {loaded};
        before << QStringLiteral("ver.0.7.1以前のcolor.iniをver.0.8.0の書式に変換します。");
        // A copy is of a file that was there: whether to replace it is asked.
        if (c.copy) {
            platform.boxAnswers.push_back(MsgResult::Yes);
            before << loaded;
        }
        form->MENU_FILE_FILE_Click(4);
        before << QStringLiteral("下記のように変換します。");
        after << QStringLiteral("変換に成功しました。");
        break;
    }
    }

    const bool accepted = c.load != Load::OpenRejected;
    EXPECT_EQ(form->documentPath(), accepted ? loaded : QString());
    const QStringList copies = interruptedSaveCopies(loaded);
#ifndef Q_OS_WIN
    // Saves on Windows replace the file whole and leave no such copy.
    ASSERT_EQ(copies.isEmpty(), !c.copy) << "the copy beside the file is not found";
#endif
    const bool noticed = accepted && !copies.isEmpty();
    QStringList expected = before;
    if (noticed)
        expected << loaded;
    expected << after;
    QStringList firstLines;
    for (const auto& box : platform.boxes)
        firstLines << box.text.section(QStringLiteral("\r\n"), 0, 0);
    EXPECT_EQ(firstLines.join(u'|').toStdString(), expected.join(u'|').toStdString());
    if (noticed) {
        ASSERT_GT(platform.boxes.size(), static_cast<std::size_t>(before.size()));
        const auto& box = platform.boxes[static_cast<std::size_t>(before.size())];
        EXPECT_EQ(box.text.toStdString(), interruptedSaveNotice(loaded, copies).toStdString());
        EXPECT_EQ(box.style, MsgStyle::Exclamation);
        EXPECT_EQ(box.title, QStringLiteral("Tinctora"));
    }
    // The copy is the user's to look at: it stays.
    if (c.copy) {
        EXPECT_EQ(readBytes(loaded + QStringLiteral(".tinctora-backup")), kCopyBytes);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InterruptedSave,
    ::testing::Values(NoticeCase{"start_up_with_a_copy", Load::StartUp, true},
                      NoticeCase{"start_up_without", Load::StartUp, false},
                      NoticeCase{"open_with_a_copy", Load::Open, true},
                      NoticeCase{"open_without", Load::Open, false},
                      // Only a file that loads is the document the copy is about.
                      NoticeCase{"rejected_file_with_a_copy", Load::OpenRejected, true},
                      NoticeCase{"convert_with_a_copy", Load::Convert, true},
                      NoticeCase{"convert_without", Load::Convert, false}),
    [](const ::testing::TestParamInfo<NoticeCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tinctora
