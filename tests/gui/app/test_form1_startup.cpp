// Start-up of the window in a temporary program folder, with a scripted platform.
#include "core/document/colorini.h"
#include "core/preview/previewpage.h"
#include "core/text/cp932.h"
#include "files/qtext.h"
#include "gui/app/form1.h"
#include "gui/preview/webview.h"
#include "support/scriptedplatform.h"
#include "support/testfiles.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace tinctora {
namespace {

using test::ScriptedPlatform;

const QString kBase = QStringLiteral("Tinctora Version 0.2.0");
const QString kOpenTitle = QStringLiteral("color.iniを開く - Tinctora Version 0.2.0");

class Startup : public ::testing::Test {
protected:
    void start()
    {
        window = std::make_unique<Form1>(platform, dir.path());
        window->Form_Load();
    }
    QString appDir() const { return dir.path() + QDir::separator(); }
    void shipCatalogueAndScheme()
    {
        QFile::copy(test::shippedFile(QStringLiteral("color.txt")), dir.file(QStringLiteral("color.txt")));
        QFile::copy(test::shippedFile(QStringLiteral("color.ini")), dir.file(QStringLiteral("color.ini")));
    }
    QString shownText() const { return window->findChild<QPlainTextEdit*>(QStringLiteral("txtCOLOR"))->toPlainText(); }
    // The rows of the hidden list that holds the item catalogue.
    QStringList catalogueRows() const
    {
        const auto* list = window->findChild<QAbstractItemView*>(QStringLiteral("listCOLOR"));
        QStringList rows;
        for (int row = 0; list && row < list->model()->rowCount(); ++row)
            rows << list->model()->index(row, 0).data().toString();
        return rows;
    }

    test::ProgramFolder dir;
    ScriptedPlatform platform;
    std::unique_ptr<Form1> window;
};

TEST_F(Startup, WithoutFilesOffersTheOpenDialogAndCancelLeavesAnEmptyWindow)
{
    platform.openAnswers = {QString()};
    start();

    ASSERT_EQ(platform.dialogs.size(), 1u);
    EXPECT_EQ(platform.dialogs[0].kind, ScriptedPlatform::Dialog::Open);
    EXPECT_EQ(platform.dialogs[0].title, kOpenTitle);
    EXPECT_EQ(platform.dialogs[0].folder, appDir());
    EXPECT_EQ(platform.dialogs[0].filter,
              QStringLiteral("設定ファイル(*.ini)") + QChar(0) + QStringLiteral("*.ini") + QChar(0) +
                  QStringLiteral("全てのファイル(*.*)") + QChar(0) + QStringLiteral("*.*") + QChar(0));
    EXPECT_TRUE(platform.boxes.empty());
    EXPECT_EQ(window->windowTitle(), kBase);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->documentPath(), QString());
    EXPECT_TRUE(window->itemEntries().isEmpty());
    EXPECT_EQ(window->htmlView()->currentAddress(), QStringLiteral("about:blank"));
    // The hourglass lasts from after the window is shown until the sequence ends, dialog included.
    EXPECT_EQ(platform.log, (QStringList{"busy", "open", "idle"}));
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("preview.html"))));
}

TEST_F(Startup, LoadsTheShippedSchemeWithItsDescriptionsAndPreview)
{
    shipCatalogueAndScheme();
    start();

    const QString path = appDir() + QStringLiteral("color.ini");
    EXPECT_TRUE(platform.dialogs.empty());
    EXPECT_TRUE(platform.boxes.empty());
    EXPECT_EQ(window->windowTitle(), path + QStringLiteral(" - ") + kBase);
    EXPECT_EQ(window->documentPath(), path);
    EXPECT_FALSE(platform.busy);

    const QStringList entries = window->itemEntries();
    ASSERT_EQ(entries.size(), 70);
    EXPECT_EQ(entries[0], QStringLiteral("レス本文\"背景　RES_BG = 0xF422"));
    for (const QString& entry : entries) {
        const QString anchor = entry.left(entry.indexOf(u'"'));
        EXPECT_TRUE(std::find(kPreviewAnchors.begin(), kPreviewAnchors.end(), anchor.toStdU16String()) !=
                    kPreviewAnchors.end())
            << entry.toStdString();
    }
    EXPECT_EQ(window->listIndex(), 0);
    EXPECT_EQ(window->CurrentAnchor(), QStringLiteral("レス本文"));

    // The hidden list holds color.txt's lines, its comments left out.
    QStringList catalogue;
    for (const QString& line : test::fromCp932(test::readBytes(dir.file(QStringLiteral("color.txt"))))
                                   .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        if (!line.startsWith(QStringLiteral("//")))
            catalogue << line;
    }
    EXPECT_EQ(catalogue.size(), 70);
    EXPECT_EQ(catalogueRows(), catalogue);

    // The text box shows the file as read; the page on disk is the one made from it.
    const QString file = test::fromCp932(test::readBytes(path));
    EXPECT_EQ(qs(window->documentText()), file);
    EXPECT_EQ(shownText().toStdString(),
              QString(file).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).toStdString());
    const QString page = appDir() + QStringLiteral("preview.html");
    EXPECT_EQ(window->previewPagePath(), page);
    EXPECT_EQ(window->htmlView()->currentAddress(), page);
    const auto expected = cp932::encode(
        previewPageText(window->documentText(), kBase.toStdU16String(), u"http://bbs.tinctora.example/"));
    ASSERT_TRUE(expected);
    EXPECT_EQ(test::readBytes(page), QByteArray::fromStdString(*expected));
}

// Counts the paint events of each object by name.
class PaintCounter final : public QObject {
public:
    std::map<QString, int> paints;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints[watched->objectName()];
        return false;
    }
};

// A second start, as a user meets it: the page of the run before lies beside
// the program. The new page is parsed and laid out once (the view goes to the
// blank page and then to it, never to the old one first), and the list, the
// preview and the text box, which the load fills, are drawn once, filled,
// although the load lets the window's events through while it reads.
TEST_F(Startup, ThePreviewIsLaidOutOnceAndTheFilledControlsAreDrawnOnce)
{
    shipCatalogueAndScheme();
    start();
    ASSERT_TRUE(QFile::exists(appDir() + QStringLiteral("preview.html")));
    window.reset();

    platform.onPump = [] { QCoreApplication::processEvents(); };
    window = std::make_unique<Form1>(platform, dir.path());
    window->htmlView()->viewport()->setObjectName(QStringLiteral("WebIE viewport"));
    auto* box = window->findChild<QPlainTextEdit*>(QStringLiteral("txtCOLOR"));
    box->viewport()->setObjectName(QStringLiteral("txtCOLOR viewport"));
    PaintCounter counter;
    QCoreApplication::instance()->installEventFilter(&counter);
    window->Form_Load();
    QCoreApplication::processEvents();
    QCoreApplication::instance()->removeEventFilter(&counter);

    ASSERT_TRUE(platform.boxes.empty());
    EXPECT_EQ(window->htmlView()->navigationCount(), 2);
    for (const char* name : {"cmbCOLOR", "WebIE viewport", "txtCOLOR viewport"})
        EXPECT_EQ(counter.paints[QString::fromLatin1(name)], 1) << name;
    // The window itself was drawn while the file was read.
    EXPECT_GE(counter.paints[QStringLiteral("cmdOPEN")], 1);
}

TEST_F(Startup, RejectedSchemeWarnsThenOffersTheOpenDialog)
{
    dir.writeLines(QStringLiteral("color.ini"),
                   qs(kHeaderLine) + QStringLiteral("\nA = 0x1\nbad line\n"));
    platform.openAnswers = {QString()};
    start();

    const QString path = appDir() + QStringLiteral("color.ini");
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, qs(colorIniWarning(path.toStdU16String(),
                                                                                ColorIniRead::Error::Format)));
    EXPECT_EQ(platform.boxes[0].style, 48);
    EXPECT_EQ(platform.boxes[0].title, QStringLiteral("Tinctora"));
    EXPECT_EQ(platform.log, (QStringList{"busy", "pump", "box", "open", "idle"}));
    EXPECT_EQ(window->documentPath(), QString());
    EXPECT_EQ(window->windowTitle(), kBase);
    // What was accepted before the bad line stays in the text box.
    EXPECT_EQ(shownText(), qs(kHeaderLine) + QStringLiteral("\nA = 0x1\n"));
    EXPECT_TRUE(window->itemEntries().isEmpty());
}

TEST_F(Startup, AnOpenedFileAfterARejectionBecomesTheDocument)
{
    dir.writeLines(QStringLiteral("color.ini"), QStringLiteral("old header\n"));
    const QString other = dir.writeLines(
        QStringLiteral("other.ini"), qs(kHeaderLine) + QStringLiteral("\nRES_BG=0xF00F\n"));
    platform.openAnswers = {other};
    start();

    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_TRUE(platform.boxes[0].text.contains(QStringLiteral("ver.0.8.0の書式に対応していない")));
    EXPECT_EQ(window->documentPath(), other);
    EXPECT_EQ(window->windowTitle(), other + QStringLiteral(" - ") + kBase);
    EXPECT_EQ(window->itemEntries(), QStringList{QStringLiteral("(未定義)　RES_BG = 0xF00F")});
    EXPECT_FALSE(platform.busy);
}

// A scheme opened while the box shows another one, scrolled to its end with a
// selection: the box shows the new text from its top left, the cursor at its
// start, nothing selected and nothing marked as modified.
TEST_F(Startup, AnOpenedSchemeShowsInTheTextBoxFromItsStart)
{
    const QString header = qs(kHeaderLine);
    QString first = header + QStringLiteral("\n");
    const QString wide = QStringLiteral("ITEM_WITH_A_KEY_WIDER_THAN_THE_BOX_").repeated(6);
    for (int i = 0; i < 300; ++i)
        first += wide + QStringLiteral("%1 = 0xF%2\n").arg(i).arg(i % 10);
    dir.writeLines(QStringLiteral("color.ini"), first);
    const QString other = dir.writeLines(QStringLiteral("other.ini"),
                                         header + QStringLiteral("\n// c\nRES_BG = 0xF00F\nRES_TEXT = 0xFFFF\n"));
    start();
    auto* box = window->findChild<QPlainTextEdit*>(QStringLiteral("txtCOLOR"));
    box->selectAll();
    box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum());
    // The box learns how wide its lines are as it lays them out to paint them.
    box->viewport()->repaint();
    box->horizontalScrollBar()->setValue(box->horizontalScrollBar()->maximum());
    ASSERT_GT(box->verticalScrollBar()->value(), 0);
    ASSERT_GT(box->horizontalScrollBar()->value(), 0);

    platform.openAnswers = {other};
    window->MENU_FILE_FILE_Click(0);

    ASSERT_EQ(window->documentPath(), other);
    EXPECT_EQ(shownText(), header + QStringLiteral("\n// c\nRES_BG = 0xF00F\nRES_TEXT = 0xFFFF\n"));
    EXPECT_EQ(box->document()->blockCount(), 5);
    EXPECT_EQ(box->textCursor().position(), 0);
    EXPECT_FALSE(box->textCursor().hasSelection());
    EXPECT_FALSE(box->document()->isModified());
    EXPECT_EQ(box->verticalScrollBar()->value(), 0);
    EXPECT_EQ(box->horizontalScrollBar()->value(), 0);
}

TEST_F(Startup, AFolderNamedColorIniIsReportedOnceAndTreatedAsRejected)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("color.ini")));
    platform.openAnswers = {QString()};
    start();

    ASSERT_EQ(platform.boxes.size(), 1u);
    const QString path = appDir() + QStringLiteral("color.ini");
    EXPECT_TRUE(platform.boxes[0].text.startsWith(path + QStringLiteral("\r\n\r\nファイルを読み込めませんでした。\r\n理由: ")));
    EXPECT_EQ(platform.boxes[0].style, 48);
    EXPECT_EQ(platform.dialogs.size(), 1u);
    EXPECT_EQ(window->documentPath(), QString());
    EXPECT_EQ(window->windowTitle(), kBase);
}

// ≒ as 87 90 (NEC row 13) and 纊 as ED 40 (NEC's copy of the IBM rows) are
// CP932 like their other forms 81 E0 and FA 5C, which Windows writes.
TEST_F(Startup, CharactersInTheirOtherByteFormLoadAndAreSavedInWindowsForm)
{
    const QByteArray head = test::cp932Lines(qs(kHeaderLine) + QStringLiteral("\nA = 0x1\n"));
    dir.write(QStringLiteral("color.ini"), head + QByteArray("// \x87\x90 \xED\x40\r\n"));
    start();

    EXPECT_TRUE(platform.boxes.empty());
    const QString path = appDir() + QStringLiteral("color.ini");
    ASSERT_EQ(window->documentPath(), path);
    EXPECT_TRUE(window->documentText().ends_with(u"// \u2252 \u7E8A\r\n"));
    window->MENU_FILE_FILE_Click(1);
    EXPECT_EQ(test::readBytes(path), head + QByteArray("// \x81\xE0 \xFA\x5C\r\n"));
}

TEST_F(Startup, UnreadableCatalogueWarnsAndEveryItemIsUndefined)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("color.txt")));
    QFile::copy(test::shippedFile(QStringLiteral("color.ini")), dir.file(QStringLiteral("color.ini")));
    start();

    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_TRUE(platform.boxes[0].text.startsWith(appDir() + QStringLiteral("color.txt\r\n\r\n")));
    EXPECT_EQ(window->itemEntries().size(), 70);
    EXPECT_TRUE(window->itemEntries()[5].startsWith(QStringLiteral("(未定義)　")));
    EXPECT_TRUE(catalogueRows().isEmpty());
    EXPECT_EQ(window->CurrentAnchor(), QString());
}

TEST_F(Startup, SettingsFileValuesAreShownBeforeTheWindowAndReadTwiceOnFailure)
{
    dir.writeLines(QStringLiteral("TINCTO.ini"), QStringLiteral(";ini=no\nini=abc\nINI???=x y\nini\nini=never\n"));
    platform.openAnswers = {QString()};
    start();

    std::vector<QString> texts;
    for (const auto& box : platform.boxes) {
        texts.push_back(box.text);
        EXPECT_EQ(box.style, 0);
        EXPECT_EQ(box.title, QStringLiteral("Tinctora"));
        EXPECT_FALSE(box.ownerVisible);
    }
    EXPECT_EQ(texts, (std::vector<QString>{"abc", "x y", "abc", "x y"}));
    EXPECT_TRUE(window->isVisible());
}

TEST_F(Startup, ARenamedProgramReadsTheSettingsFileOfItsOwnName)
{
    dir.writeLines(QStringLiteral("TINCTO.ini"), QStringLiteral("ini=shipped name\n"));
    dir.writeLines(QStringLiteral("FOO.ini"), QStringLiteral("ini=own name\n"));
    platform.openAnswers = {QString()};
    window = std::make_unique<Form1>(platform, dir.path());
    window->setExecutableStem(QStringLiteral("FOO"));
    window->Form_Load();
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, QStringLiteral("own name"));
}

TEST_F(Startup, ProgramFolderAtTheRootGetsNoSecondSeparator)
{
    const QString root = QDir::rootPath();
    platform.existsOverride = [](const QString&) { return false; };
    platform.openAnswers = {QString()};
    window = std::make_unique<Form1>(platform, QDir::toNativeSeparators(root));
    window->Form_Load();
    EXPECT_EQ(window->AppDir(), QDir::toNativeSeparators(root));
    EXPECT_EQ(platform.dialogs.at(0).folder, QDir::toNativeSeparators(root));
}

TEST_F(Startup, LoadsAHundredThousandItemLines)
{
    QString text = qs(kHeaderLine) + u'\n';
    for (int i = 0; i < 100000; ++i)
        text += QStringLiteral("ITEM_%1 = 0xF%2\n").arg(i).arg(i % 4096, 3, 16, QChar(u'0'));
    dir.writeLines(QStringLiteral("color.ini"), text);
    QFile::copy(test::shippedFile(QStringLiteral("color.txt")), dir.file(QStringLiteral("color.txt")));
    start();

    EXPECT_TRUE(platform.boxes.empty());
    const QStringList entries = window->itemEntries();
    ASSERT_EQ(entries.size(), 100000);
    EXPECT_EQ(entries.last(), QStringLiteral("(未定義)　ITEM_99999 = 0xF69f"));
    EXPECT_TRUE(QFile::exists(appDir() + QStringLiteral("preview.html")));
}

class PreviewFolder : public Startup {
protected:
    void SetUp() override
    {
#ifdef Q_OS_WIN
        GTEST_SKIP() << "the cache folder comes from the shell's known folders on Windows: a test cannot move it";
#endif
        // The cache folder of this run, where the page goes when the program folder refuses it.
        m_oldCache = qgetenv("XDG_CACHE_HOME");
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
        shipCatalogueAndScheme();
        // A folder in the way makes preview.html unwritable beside the program, for root too.
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("preview.html")));
    }
    void TearDown() override { qputenv("XDG_CACHE_HOME", m_oldCache); }

    test::ProgramFolder cache;
    QByteArray m_oldCache;
};

TEST_F(PreviewFolder, FallsBackToTheCacheFolderSilently)
{
    start();
    EXPECT_TRUE(platform.boxes.empty());
    EXPECT_TRUE(window->previewPagePath().startsWith(cache.path() + QDir::separator()));
    EXPECT_EQ(window->htmlView()->currentAddress(), window->previewPagePath());
    EXPECT_FALSE(window->htmlView()->toPlainText().isEmpty());
    const auto expected = cp932::encode(
        previewPageText(window->documentText(), kBase.toStdU16String(), u"http://bbs.tinctora.example/"));
    EXPECT_EQ(test::readBytes(window->previewPagePath()), QByteArray::fromStdString(*expected));
}

TEST_F(PreviewFolder, WarnsOnceWhenTheCacheFolderFailsToo)
{
    const QString notAFolder = cache.write(QStringLiteral("file"), QByteArray("x"));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(notAFolder));
    start();
    window->RefreshItemList();

    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].style, 48);
    EXPECT_TRUE(platform.boxes[0].text.startsWith(appDir() + QStringLiteral("preview.html\r\n\r\nファイルに書き込めませんでした。")));
    EXPECT_EQ(window->itemEntries().size(), 70);
    EXPECT_EQ(window->documentPath(), appDir() + QStringLiteral("color.ini"));
}

}  // namespace
}  // namespace tinctora
