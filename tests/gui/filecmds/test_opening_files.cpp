// How a file gets into the window besides the open dialog: named on the
// command line, or dropped on the window.
#include "gui/platform/platform.h"
#include "support/flowfixture.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

namespace tinctora {
namespace {

using test::cp932Lines;
using test::FormFlow;
using test::kBase;

using test::kHeader;
// The two schemes differ in the digits of RES_BG alone, so the first item entry tells which of the
// two files a window has loaded.
const QString kFolderScheme = kHeader + QStringLiteral("RES_BG = 0xF422\n");
const QString kOtherScheme = kHeader + QStringLiteral("RES_BG = 0xF111\n");

class StartFileFlow : public FormFlow {
protected:
    // Builds the window by hand because the name must be set between construction and Form_Load,
    // which acts on it. The program folder gets a color.ini of its own as well, so a window that
    // ignored the name would open that one and show 0xF422.
    void startWith(const QString& file)
    {
        folder.write(QStringLiteral("color.txt"), test::readBytes(test::shippedFile(QStringLiteral("color.txt"))));
        folder.writeLines(QStringLiteral("color.ini"), kFolderScheme);
        form = std::make_unique<Form1>(platform, folder.path());
        form->setStartFile(file);
        form->Form_Load();
    }
};

TEST_F(StartFileFlow, OpensTheNamedFileInsteadOfTheProgramFoldersOne)
{
    const QString other = folder.writeLines(QStringLiteral("other.ini"), kOtherScheme);
    startWith(other);
    EXPECT_EQ(form->documentPath(), other);
    EXPECT_EQ(form->windowTitle(), other + QStringLiteral(" - ") + kBase);
    EXPECT_TRUE(form->itemEntries().front().endsWith(QStringLiteral("RES_BG = 0xF111")));
    // With a file found, start-up needs neither a question nor the open dialog.
    EXPECT_TRUE(platform.boxes.empty());
    EXPECT_TRUE(platform.dialogs.empty());
}

// A named file that is not there is said to be missing, then start-up goes
// on as without a color.ini: the open dialog.
TEST_F(StartFileFlow, AMissingNamedFileIsWarnedOfThenTheOpenDialogComes)
{
    const QString missing = folder.file(QStringLiteral("missing.ini"));
    // An empty answer stands for a cancelled dialog, so the window ends up without a document.
    platform.openAnswers = {QString()};
    startWith(missing);
    // Asserted, not just expected, since the next lines index into the list.
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_TRUE(platform.boxes[0].text.startsWith(missing + QStringLiteral("\r\n\r\n")));
    EXPECT_EQ(platform.boxes[0].style, MsgStyle::Exclamation);
    ASSERT_EQ(platform.dialogs.size(), 1u);
    EXPECT_EQ(platform.dialogs[0].kind, test::ScriptedPlatform::Dialog::Open);
    EXPECT_TRUE(form->documentPath().isEmpty());
    EXPECT_EQ(form->windowTitle(), kBase);
}

class DropFlow : public FormFlow {
protected:
    // A member, because the drag and drop events keep a pointer to it and do not copy it; it has
    // to outlive both.
    QMimeData data;

    void SetUp() override { start(kFolderScheme); }

    // sendEvent delivers before it returns, so the event already holds the window's verdict when
    // isAccepted is read.
    bool dragEnters(const QString& path)
    {
        data.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form.get(), &enter);
        return enter.isAccepted();
    }

    // As a drag ends: the drop goes where the drag entered.
    void drop(const QString& path)
    {
        dragEnters(path);
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form.get(), &event);
    }
};

TEST_F(DropFlow, ADroppedIniFileIsOpened)
{
    // The upper-case extension shows that .INI is taken as well as .ini.
    const QString other = folder.writeLines(QStringLiteral("Other.INI"), kOtherScheme);
    EXPECT_TRUE(dragEnters(other));
    drop(other);
    EXPECT_EQ(form->documentPath(), other);
    EXPECT_EQ(form->windowTitle(), other + QStringLiteral(" - ") + kBase);
    EXPECT_TRUE(platform.dialogs.empty());
}

TEST_F(DropFlow, OtherFilesAreNotTaken)
{
    const QString text = folder.writeLines(QStringLiteral("notes.txt"), kOtherScheme);
    const QString path = form->documentPath();
    EXPECT_FALSE(dragEnters(text));
    // The drop is sent although the drag was refused, and it still must not replace the document.
    drop(text);
    EXPECT_EQ(form->documentPath(), path);
}

// The open command's question comes first: cancelled, the window keeps its changes.
TEST_F(DropFlow, UnsavedChangesAreAskedAboutFirst)
{
    const QString path = form->documentPath();
    const QString other = folder.writeLines(QStringLiteral("other.ini"), kOtherScheme);
    form->ApplyItemColor(QStringLiteral("0F0"));
    const std::u16string changed = form->documentText();
    ASSERT_TRUE(form->hasUnsavedChanges());
    // Emptied so that the count below covers just what the drop brings up.
    platform.boxes.clear();
    platform.boxAnswers = {MsgResult::Cancel};
    // Cancel leaves the change unsaved, which is why the second drop below needs an answer of its
    // own.
    drop(other);
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, QStringLiteral("変更を保存しますか？"));
    EXPECT_EQ(form->documentPath(), path);
    EXPECT_EQ(form->documentText(), changed);

    platform.boxAnswers = {MsgResult::No};
    drop(other);
    EXPECT_EQ(form->documentPath(), other);
    // No throws the change away: the file keeps the bytes it was loaded from.
    EXPECT_EQ(test::readBytes(path), cp932Lines(kFolderScheme));
}

}  // namespace
}  // namespace tinctora
