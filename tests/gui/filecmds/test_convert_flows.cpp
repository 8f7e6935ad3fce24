// The conversion of ver.0.7.1 files on a started window.
#include "files/qtext.h"
#include "gui/filecmds/filedialogs.h"
#include "gui/platform/platform.h"
#include "support/flowfixture.h"

#include <QFile>

#include <gtest/gtest.h>

namespace tinctora {
namespace {

using test::cp932Lines;
using test::FormFlow;
using test::fromCp932;
using test::ImmutableFile;
using test::kBase;
using test::readBytes;

using test::kHeader;
// The document open before each conversion here. Its two items are what the item list must still
// show when a conversion stops or fails, because none of the test sources hold this same pair of
// lines.
const QString kCurrent = kHeader + QStringLiteral("RES_BG = 0xF422\nRES_TEXT = 0xFFFF\n");

// Compared whole with the first box in the worked example, down to the full-width space that
// indents the last line.
const QString kExplanation = QStringLiteral(
    "ver.0.7.1以前のcolor.iniをver.0.8.0の書式に変換します。\r\n"
    "※ただし、ver.0.7.1で正常に読み込めるcolor.iniが対象です。\r\n"
    "変換手順は下記の通りになります。\r\n"
    "\r\n"
    "0.変換についての説明 ← ＜今ここ＞\r\n"
    "1.変換前のver.0.7.1以前のcolor.iniを開く\r\n"
    "2.変換後の保存先を指定する(変換前と同じファイルにしないでください)\r\n"
    "3.変換前と変換後のパスを確認後、変換作業を開始\r\n"
    "\r\n"
    "color.iniの書式変換を行いますか？\r\n"
    "※現在編集中のcolor.iniは保存されずに破棄されます。\r\n"
    "\u3000編集した場合は保存してから変換処理を行ってください。");

// The question as asked when the old file's first two lines hold no items. When they do, a note
// naming them stands between the destination and the closing question, and the tests that expect
// it insert it there.
QString confirmation(const QString& source, const QString& destination)
{
    return QStringLiteral("下記のように変換します。\r\n\r\n変換前(ver.0.7.1の書式)：\r\n") + source +
           QStringLiteral("\r\n\r\n変換後(ver.0.8.0の書式)：\r\n") + destination +
           QStringLiteral("\r\n\r\n変換しますか？");
}

QString success(const QString& destination)
{
    return QStringLiteral("変換に成功しました。\r\n\r\n変換後のcolor.ini(ver.0.8.0書式)：\r\n") + destination;
}

// The closing advice shared by the two format errors below, so both builders stay in step when its
// wording changes.
const QString kRetry = QStringLiteral(
    "ver0.7.1以前のSorrelブラウザのZIPに含まれるcolor.iniでやり直してください。\r\n"
    "または指定されたcolor.iniの書式は既にver.0.8.0以降に対応している可能性があります。");

// Expected when a line of the source is neither a comment nor a value line. This check comes
// before any rewriting, so the text box then still holds source lines.
QString readingFailure(const QString& source)
{
    return source + QStringLiteral("\r\n\r\ncolor.iniの読み込み中に書式エラーを検出しました。\r\n"
                                   "color.iniの\"//\"で始まる行以外で\" = 0xFF\"が見つかりませんでした。\r\n") +
           kRetry;
}

// Expected when a line passed the reading check but its value could not be shortened. The text box
// then holds rewritten lines up to the value that failed.
QString conversionFailure(const QString& source)
{
    return source + QStringLiteral("\r\n\r\n書式の変換に失敗しました。\r\n"
                                   "\"0xFFBBGGRR\"の形式になっていない可能性があります。\r\n") +
           kRetry;
}

// Each item line has different spacing: none around the equals sign, two leading blanks, a blank
// on one side. The third line is a comment, which must survive, while the first two are the old
// header and must be replaced.
const QString kWorkedSource = QStringLiteral(
    "// old header line\n// second old header line\n// レス本文\nRES_BG=0xFF203040\n  RES_TEXT = 0xFFFFFFFF\n"
    "MENU_BG =0xFF000000\n");
// The expected file in CP932 with CR LF line ends. Each colour keeps the first digit of its three
// byte pairs: 0xFF203040 has 20, 30 and 40, which give 0xF234. The literal is broken before
// "0xABGR" and before "16" because a hex escape takes in all hex digits that follow it, so joining
// the pieces would change the bytes.
const QByteArray kWorkedResult = QByteArray(
    "// \x90\x46\x82\xCC\x83\x74\x83\x48\x81\x5B\x83\x7D\x83\x62\x83\x67"
    "0xABGR(R:\x90\xD4,G:\x97\xCE,B:\x90\xC2\x82\xCC" "16\x90\x69\x90\x94)\r\n"
    "// \x97\xE1\x81\x46\x90\xC2=0xFF00, \x90\xD4=0xF00F\r\n"
    "// \x83\x8C\x83\x58\x96\x7B\x95\xB6\r\n"
    "RES_BG = 0xF234\r\n"
    "RES_TEXT = 0xFFFF\r\n"
    "MENU_BG = 0xF000\r\n");

// Runs the conversion command on a window that already has a document open. The two expect methods
// describe the two ways a conversion can end without success: stopped before it began, with the
// old document intact, or failed after it began, with the document closed.
class ConvertFlow : public FormFlow {
protected:
    // Both folder paths end in a separator, so file names are appended directly. Tests may point
    // destination elsewhere before converting, and expectNothingChanged then checks that new path.
    QString oldDir, newDir, source, destination;
    // Taken once the first document is loaded. The item list is compared with this even after a
    // failed conversion, since the list is not cleared when the document goes.
    QStringList itemsBefore;
    QString documentBefore;
    // The window title at each pump of the event loop, in order. The progress captions are
    // replaced before the command returns, so this is how a test gets to see them; an empty list
    // shows that no such work was started.
    QStringList pumpCaptions;

    // The window must be started first, because the values remembered here are read from it. The
    // folders are made but no source file is written: each test writes its own, and the test of a
    // vanished source relies on there being none.
    void SetUp() override
    {
        start(kCurrent);
        itemsBefore = form->itemEntries();
        documentBefore = form->documentPath();
        oldDir = makeFolder(QStringLiteral("old"));
        newDir = makeFolder(QStringLiteral("new"));
        source = oldDir + QStringLiteral("color.ini");
        destination = newDir + QStringLiteral("converted.ini");
        platform.onPump = [this] { pumpCaptions << form->windowTitle(); };
    }

    // Yes to the explanation, the source and destination chosen, Yes to the confirmation.
    void convert(const QString& from, const QString& to)
    {
        // The second Yes goes to whichever question comes second. With a new destination that is
        // the confirmation; with an existing one it is the overwrite question, so a test that must
        // get past both has to script three answers itself.
        platform.boxAnswers = {MsgResult::Yes, MsgResult::Yes};
        platform.openAnswers = {from};
        platform.saveAnswers = {to};
        form->MENU_FILE_FILE_Click(4);
    }

    // For a stop before the conversion starts. The title must be back to the path of the old
    // document, and the hourglass must be off. It looks at the member destination, not at the path
    // a test may have passed to convert.
    void expectNothingChanged()
    {
        EXPECT_EQ(form->documentPath(), documentBefore);
        EXPECT_EQ(form->windowTitle(), documentBefore + QStringLiteral(" - ") + kBase);
        EXPECT_EQ(form->itemEntries(), itemsBefore);
        EXPECT_FALSE(QFile::exists(destination));
        EXPECT_FALSE(platform.busy);
    }

    // The document is gone and nothing was written; the list still shows the old items.
    void expectNoDocument()
    {
        // The document is closed once converting starts and is not reopened on failure, so the
        // title falls back to the bare program name. Whether the destination exists is left to the
        // caller, as a converted file that fails to load stays on disk. The last log entry shows
        // that the hourglass was taken off after the final box.
        EXPECT_TRUE(form->documentPath().isEmpty());
        EXPECT_EQ(form->windowTitle(), kBase);
        EXPECT_EQ(form->itemEntries(), itemsBefore);
        EXPECT_FALSE(platform.busy);
        EXPECT_EQ(platform.log.back(), QStringLiteral("idle"));
    }
};

TEST_F(ConvertFlow, WorkedExampleByteForByte)
{
    // The expected result has CR LF line ends although this text is written with LF, and a source
    // with bare LF would be read as a single line; see the lf_line_ends case below.
    folder.writeLines(QStringLiteral("old/color.ini"), kWorkedSource);
    const QByteArray sourceBytes = readBytes(source);
    convert(source, destination);

    const QByteArray written = readBytes(destination);
    // The decoded text is printed on failure, since the raw CP932 bytes would be hard to read.
    EXPECT_EQ(written, kWorkedResult) << fromCp932(written).toStdString();
    EXPECT_EQ(readBytes(source), sourceBytes);

    ASSERT_EQ(platform.dialogs.size(), 2u);
    EXPECT_EQ(platform.dialogs[0].kind, test::ScriptedPlatform::Dialog::Open);
    EXPECT_EQ(platform.dialogs[0].title, QStringLiteral("1.変換前のver.0.7.1以前のcolor.iniを開く - ") + kBase);
    EXPECT_EQ(platform.dialogs[0].folder, appDir());
    EXPECT_EQ(platform.dialogs[0].filter, fileFilter());
    EXPECT_EQ(platform.dialogs[1].kind, test::ScriptedPlatform::Dialog::Save);
    EXPECT_EQ(platform.dialogs[1].title, QStringLiteral("2.変換後の保存先を指定する - ") + kBase);
    // The save dialog starts in the source's folder and proposes the source's own name, so
    // accepting it unchanged leads to the refusal of equal paths tested further down.
    EXPECT_EQ(platform.dialogs[1].folder, oldDir);
    EXPECT_EQ(platform.dialogs[1].text, QStringLiteral("color.ini"));
    EXPECT_EQ(platform.dialogs[1].filter, fileFilter());

    // Explanation, confirmation and success, in that order. There is no overwrite question because
    // the destination does not exist yet.
    ASSERT_EQ(platform.boxes.size(), 3u);
    EXPECT_EQ(platform.boxes[0].text, kExplanation);
    EXPECT_EQ(platform.boxes[0].style, MsgStyle::YesNoQuestion);
    EXPECT_EQ(platform.boxes[1].text, confirmation(source, destination));
    EXPECT_EQ(platform.boxes[1].style, MsgStyle::YesNoQuestion);
    EXPECT_EQ(platform.boxes[2].text, success(destination));
    EXPECT_EQ(platform.boxes[2].style, MsgStyle::Information);
    for (const auto& box : platform.boxes)
        EXPECT_EQ(box.title, QStringLiteral("Tinctora"));

    // A successful conversion leaves the new file open in place of the old document, read back
    // from disk.
    EXPECT_EQ(form->documentPath(), destination);
    EXPECT_EQ(form->windowTitle(), destination + QStringLiteral(" - ") + kBase);
    EXPECT_EQ(qs(form->documentText()), fromCp932(kWorkedResult));
    // Three entries for six lines of text: the two header lines and the comment are not items.
    ASSERT_EQ(form->itemEntries().size(), 3);
    EXPECT_TRUE(form->itemEntries()[0].endsWith(QStringLiteral("RES_BG = 0xF234")));
    // Captions while converting and while reading back, and the box under the hourglass.
    EXPECT_EQ(pumpCaptions, (QStringList{QStringLiteral("color.ini変換中...") + kBase,
                                         QStringLiteral("converted.ini読み込み中...") + kBase}));
    // The success box is logged before the switch to idle, so it is shown while the hourglass is
    // still on.
    EXPECT_EQ(platform.log.mid(platform.log.size() - 2), (QStringList{"box", "idle"}));
}

// A conversion whose result would hold no item line writes nothing: the
// success box would announce a scheme of nothing.
struct ShortCase {
    const char* name;
    // Written to disk as it stands, so a case decides its own line ends.
    QByteArray source;
    QString dropped;  // the confirmation's note of the header's items; "" none
    QString reason;   // the refusal's lines after its first three
    std::u16string documentText;  // what the text box keeps
};

// GoogleTest finds this by argument lookup and prints the case's name in failure messages instead
// of a dump of the object's bytes.
void PrintTo(const ShortCase& c, std::ostream* os)
{
    *os << c.name;
}

class ShortSources : public ConvertFlow, public ::testing::WithParamInterface<ShortCase> {};

// The refusal comes after the confirmation was answered with Yes, so the open document is already
// gone, and the text box keeps whatever the rewrite had produced by then.
TEST_P(ShortSources, AreRefusedWithTheirReasonAndNothingIsWritten)
{
    const ShortCase& c = GetParam();
    folder.write(QStringLiteral("old/color.ini"), c.source);
    convert(source, destination);
    EXPECT_FALSE(QFile::exists(destination));
    ASSERT_EQ(platform.boxes.size(), 3u);
    QString confirm = confirmation(source, destination);
    // Puts the note about dropped items in front of the closing question, where the real box has
    // it.
    if (!c.dropped.isEmpty())
        confirm.replace(QStringLiteral("\r\n\r\n変換しますか？"), QStringLiteral("\r\n\r\n") + c.dropped +
                                                                     QStringLiteral("\r\n\r\n変換しますか？"));
    // Compared as UTF-8 strings so that a mismatch prints readable Japanese text.
    EXPECT_EQ(platform.boxes[1].text.toStdString(), confirm.toStdString());
    EXPECT_EQ(platform.boxes[2].text.toStdString(),
              (source + QStringLiteral("\r\n\r\n変換後のcolor.iniに色の項目の行が1つもないため、変換しませんでした。\r\n") + c.reason)
                  .toStdString());
    EXPECT_EQ(platform.boxes[2].style, MsgStyle::Exclamation);
    expectNoDocument();
    EXPECT_EQ(form->documentText(), c.documentText);
}

// Serves twice for a file whose one line is an item: as the note in the confirmation and as the
// reason in the refusal.
const QString kDroppedFirst = QStringLiteral(
    "※1行目と2行目は古い書式の見出しとして読み飛ばされるため、次の項目は変換後のcolor.iniに入りません。\r\n1行目: RES_BG");
const QString kNoLaterItems = QStringLiteral("変換前のファイルの3行目以降に、色の項目の行(\"//\"で始まらない行)がありません。");
// The rewrite puts out one new header line for each old one it reads. A source of a single line
// therefore leaves just this first line in the text box, and an empty source leaves nothing.
const std::u16string kFirstHeader = u"// 色のフォーマット0xABGR(R:赤,G:緑,B:青の16進数)\r\n";

// In the LF case the item stands on what looks like the third line, but the whole file counts as
// line one and begins with "//". So no item is named as dropped, and the reason speaks of the line
// ends instead.
INSTANTIATE_TEST_SUITE_P(
    Lines, ShortSources,
    ::testing::Values(ShortCase{"one_value_line", "RES_BG=0xFF203040\r\n", kDroppedFirst, kDroppedFirst, kFirstHeader},
                      ShortCase{"one_comment_line", "// old\r\n", {}, kNoLaterItems, kFirstHeader},
                      ShortCase{"no_lines", "", {}, kNoLaterItems, u""},
                      // Lines that end in LF alone are one line: the old header's first.
                      ShortCase{"lf_line_ends", "// a\n// b\nRES_BG=0xFF402020\n", {},
                                QStringLiteral("変換前のファイルの行末は改行(LF)だけのため、ファイル全体が1行目(古い書式の見出し)"
                                               "として読まれました。\r\n"
                                               "テキストエディターで改行コードをCR LF(Windows)にして保存してから、やり直してください。"),
                                kFirstHeader}),
    [](const auto& info) { return std::string(info.param.name); });

// Value lines in the old header are dropped by the rewrite: the confirmation
// names them before the user says yes, and the rest is converted as ever.
TEST_F(ConvertFlow, ConfirmationNamesTheItemsOfTheHeaderLines)
{
    // Items on lines one and two are lost with the header and line three is kept. 0xFF101030 has
    // the pairs 10, 10 and 30, which become 0xF113.
    folder.write(QStringLiteral("old/color.ini"), "RES_BG=0xFF402020\r\nRES_TEXT=0xFFE0E0E0\r\nMENU_BG=0xFF101030\r\n");
    convert(source, destination);
    ASSERT_EQ(platform.boxes.size(), 3u);
    EXPECT_EQ(platform.boxes[1].text.toStdString(),
              (QStringLiteral("下記のように変換します。\r\n\r\n変換前(ver.0.7.1の書式)：\r\n") + source +
               QStringLiteral("\r\n\r\n変換後(ver.0.8.0の書式)：\r\n") + destination +
               QStringLiteral("\r\n\r\n※1行目と2行目は古い書式の見出しとして読み飛ばされるため、"
                              "次の項目は変換後のcolor.iniに入りません。\r\n1行目: RES_BG\r\n2行目: RES_TEXT"
                              "\r\n\r\n変換しますか？"))
                  .toStdString());
    EXPECT_EQ(platform.boxes[2].text, success(destination));
    EXPECT_EQ(fromCp932(readBytes(destination)),
              QString(kHeader).replace(u'\n', QStringLiteral("\r\n")) +
                  QStringLiteral("// 例：青=0xFF00, 赤=0xF00F\r\nMENU_BG = 0xF113\r\n"));
}

TEST_F(ConvertFlow, ReadingFailureWritesNothing)
{
    // The blank fourth line is what fails: it neither starts with "//" nor holds a value. The item
    // after it is well formed, which shows that one bad line stops the whole reading.
    folder.writeLines(QStringLiteral("old/color.ini"),
                      QStringLiteral("//\n//\nRES_BG = 0xFF203040\n\nMENU_BG=0xFF000000\n"));
    convert(source, destination);
    ASSERT_EQ(platform.boxes.size(), 3u);
    EXPECT_EQ(platform.boxes[2].text, readingFailure(source));
    EXPECT_EQ(platform.boxes[2].style, MsgStyle::Exclamation);
    EXPECT_FALSE(QFile::exists(destination));
    expectNoDocument();
    // The lines read before the bad one, still with the old header and the long colour value,
    // since rewriting had not begun.
    EXPECT_EQ(form->documentText(), u"//\r\n//\r\nRES_BG = 0xFF203040\r\n");
}

TEST_F(ConvertFlow, ConversionFailureWritesNothing)
{
    // Both items pass the reading check, but the second has text after its colour, so its value is
    // not in the expected form.
    folder.writeLines(QStringLiteral("old/color.ini"),
                      QStringLiteral("//\n//\nA=0xFF112233\nB = 0xFF445566 // blue\n"));
    convert(source, destination);
    ASSERT_EQ(platform.boxes.size(), 3u);
    EXPECT_EQ(platform.boxes[2].text, conversionFailure(source));
    EXPECT_EQ(platform.boxes[2].style, MsgStyle::Exclamation);
    EXPECT_FALSE(QFile::exists(destination));
    expectNoDocument();
    // The new header and the first item, 0xFF112233 shortened to 0xF123, are already there. The
    // second item stops after its equals sign, because the name is put out before the value is
    // found to be wrong. None of this reaches the disk.
    EXPECT_EQ(qs(form->documentText()),
              QString(kHeader).replace(u'\n', QStringLiteral("\r\n")) +
                  QStringLiteral("// 例：青=0xFF00, 赤=0xF00F\r\nA = 0xF123\r\nB = "));
}

TEST_F(ConvertFlow, SourceThatIsNotCp932IsRefused)
{
    // Written as raw bytes so that the lone 0x80 on line three gets into the file unchanged. The
    // message must name that line.
    folder.write(QStringLiteral("old/color.ini"), QByteArray("//\r\n//\r\nA=0xFF112233 \x80\r\n"));
    convert(source, destination);
    ASSERT_EQ(platform.boxes.size(), 3u);
    EXPECT_TRUE(platform.boxes[2].text.startsWith(source + QStringLiteral("\r\n\r\n3行目")))
        << platform.boxes[2].text.toStdString();
    EXPECT_FALSE(QFile::exists(destination));
    expectNoDocument();
}

// The destination reads back refused: its value lost the "0x" after the first " = ".
TEST_F(ConvertFlow, ConvertedFileThatDoesNotLoadStaysOnDisk)
{
    // This line passes the old format's checks but comes out as "A = Bxy=0F", which has no " = 0x"
    // and so is refused when the new file is loaded.
    folder.writeLines(QStringLiteral("old/color.ini"), QStringLiteral("//\n//\nA=Bxy=0xFF\n"));
    convert(source, destination);
    EXPECT_EQ(readBytes(destination), cp932Lines(kHeader + QStringLiteral("// 例：青=0xFF00, 赤=0xF00F\nA = Bxy=0F\n")));
    // Two boxes follow the confirmation: first the loader's own error about the destination, then
    // the notice that converting worked but loading did not. The success box must not appear.
    ASSERT_EQ(platform.boxes.size(), 4u);
    EXPECT_EQ(platform.boxes[2].text,
              destination + QStringLiteral("\r\n\r\ncolor.iniの読み込み中に書式エラーを検出しました。\r\n"
                                           "color.iniの\"//\"で始まる行以外で\" = 0x\"が見つかりませんでした。\r\n"
                                           "ver.0.8.0以降のSorrelブラウザのZIPに含まれるcolor.iniでやり直してください。"));
    EXPECT_EQ(platform.boxes[3].text,
              QStringLiteral("変換に成功しましたが、変換後のcolor.ini読み込みに失敗しました。\r\n\r\n"
                             "変換後のcolor.ini(ver.0.8.0書式)：\r\n") +
                  destination);
    EXPECT_EQ(platform.boxes[3].style, MsgStyle::Exclamation);
    expectNoDocument();
}

TEST_F(ConvertFlow, SamePathInOtherLetterCaseIsRefused)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "names that differ in case only name one file on Windows: SourceAsDestinationAsksThenRefuses";
#endif
    folder.writeLines(QStringLiteral("old/color.ini"), kWorkedSource);
    const QByteArray sourceBytes = readBytes(source);
    // Differs from the source in letter case alone. The paths must be compared without regard to
    // case for this to be refused, as the file system here sees two names.
    destination = oldDir + QStringLiteral("COLOR.INI");
    convert(source, destination);
    ASSERT_EQ(platform.boxes.size(), 2u) << "no overwrite question: that name does not exist";
    EXPECT_EQ(platform.boxes[1].text, QStringLiteral("変換前と変換後のパスを同じにすることはできません。"));
    EXPECT_EQ(platform.boxes[1].style, MsgStyle::Exclamation);
    EXPECT_EQ(readBytes(source), sourceBytes);
    expectNothingChanged();
}

// The source itself: first the overwrite question, then the refusal.
TEST_F(ConvertFlow, SourceAsDestinationAsksThenRefuses)
{
    // The destination exists, so the second Yes from convert answers the overwrite question.
    // Agreeing to overwrite must not get past the refusal, which comes before the confirmation.
    folder.writeLines(QStringLiteral("old/color.ini"), kWorkedSource);
    const QByteArray sourceBytes = readBytes(source);
    convert(source, source);
    ASSERT_EQ(platform.boxes.size(), 3u);
    EXPECT_EQ(platform.boxes[1].style, MsgStyle::YesNoCancelExclamation);
    EXPECT_EQ(platform.boxes[1].title, QStringLiteral("Tinctora - 上書き確認"));
    EXPECT_EQ(platform.boxes[2].text, QStringLiteral("変換前と変換後のパスを同じにすることはできません。"));
    EXPECT_EQ(readBytes(source), sourceBytes);
    expectNothingChanged();
}

// Another name of the same file would have the conversion replace its own source.
TEST_F(ConvertFlow, LinkToTheSourceIsRefused)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "QFile::link makes a shortcut on Windows, not a link that file functions follow";
#endif
    // The two paths have nothing in common as text, so comparing names would miss this. The link
    // must be followed to see that both lead to one file. As the link exists, the overwrite
    // question comes first here too.
    folder.writeLines(QStringLiteral("old/color.ini"), kWorkedSource);
    const QByteArray sourceBytes = readBytes(source);
    const QString link = newDir + QStringLiteral("link.ini");
    ASSERT_TRUE(QFile::link(source, link));
    convert(source, link);
    ASSERT_EQ(platform.boxes.size(), 3u);
    EXPECT_EQ(platform.boxes[2].text, QStringLiteral("変換前と変換後のパスを同じにすることはできません。"));
    EXPECT_EQ(readBytes(source), sourceBytes);
    expectNothingChanged();
}

TEST_F(ConvertFlow, VanishedSourceIsReported)
{
    // The open dialog returns a path where no file was ever written. The report takes the place of
    // the confirmation, so the second scripted Yes is not used to start anything.
    convert(source, destination);
    ASSERT_EQ(platform.boxes.size(), 2u);
    EXPECT_EQ(platform.boxes[1].text, QStringLiteral("変換前のcolor.iniが存在しません。"));
    EXPECT_EQ(platform.boxes[1].style, MsgStyle::Exclamation);
    expectNothingChanged();
}

// Every way out before the confirmation leaves the open document as it was.
struct StopCase {
    const char* name;
    // Given to the boxes in the order they appear, starting with the explanation.
    std::deque<int> answers;
    std::deque<QString> open;   // "SOURCE" stands for the source path
    std::deque<QString> save;   // "EXISTING" for a file that exists, "NEW" for one that does not
    // How many boxes and file dialogs must have been shown by the time the user backs out.
    // Together they pin down the step at which the command stopped.
    std::size_t boxes;
    std::size_t dialogs;
};

void PrintTo(const StopCase& c, std::ostream* os)
{
    *os << c.name;
}

class StopsBeforeConverting : public ConvertFlow, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopsBeforeConverting, NothingChanges)
{
    const StopCase& c = GetParam();
    folder.writeLines(QStringLiteral("old/color.ini"), kWorkedSource);
    // Its content must be unchanged even in the case that agrees to overwrite and then declines
    // the confirmation: the first Yes alone may not touch the file.
    const QString existing = folder.write(QStringLiteral("new/existing.ini"), QByteArray("mine"));
    platform.boxAnswers = c.answers;
    // The cases are built before the fixture has made its folders, so they carry placeholder words
    // that are turned into real paths here. An empty string is passed on as it is and stands for a
    // cancelled dialog.
    for (const QString& s : c.open)
        platform.openAnswers.push_back(s == QStringLiteral("SOURCE") ? source : s);
    for (const QString& s : c.save)
        platform.saveAnswers.push_back(s == QStringLiteral("EXISTING") ? existing
                                       : s.isEmpty()                   ? s
                                                                       : destination);
    form->MENU_FILE_FILE_Click(4);
    EXPECT_EQ(platform.boxes.size(), c.boxes);
    EXPECT_EQ(platform.dialogs.size(), c.dialogs);
    EXPECT_EQ(readBytes(existing), QByteArray("mine"));
    // No progress caption was ever shown, so neither converting nor loading was begun.
    EXPECT_TRUE(pumpCaptions.isEmpty());
    expectNothingChanged();
}

// The cases follow the command step by step. Declining the explanation shows one box and no
// dialog; cancelling the save dialog shows one box and two dialogs; declining the confirmation
// after agreeing to overwrite shows three boxes, as the overwrite question adds one.
INSTANTIATE_TEST_SUITE_P(
    Answers, StopsBeforeConverting,
    ::testing::Values(StopCase{"no_to_the_explanation", {MsgResult::No}, {}, {}, 1, 0},
                      StopCase{"open_cancelled", {MsgResult::Yes}, {QString()}, {}, 1, 1},
                      StopCase{"save_cancelled", {MsgResult::Yes}, {QStringLiteral("SOURCE")}, {QString()}, 1, 2},
                      StopCase{"overwrite_cancelled",
                               {MsgResult::Yes, MsgResult::Cancel},
                               {QStringLiteral("SOURCE")},
                               {QStringLiteral("EXISTING")},
                               2,
                               2},
                      StopCase{"no_to_the_confirmation",
                               {MsgResult::Yes, MsgResult::No},
                               {QStringLiteral("SOURCE")},
                               {QStringLiteral("NEW")},
                               2,
                               2},
                      StopCase{"no_to_the_confirmation_after_overwrite_yes",
                               {MsgResult::Yes, MsgResult::Yes, MsgResult::No},
                               {QStringLiteral("SOURCE")},
                               {QStringLiteral("EXISTING")},
                               3,
                               2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConvertFlow, DestinationFolderInTheWayIsReportedWithoutSuccess)
{
    folder.writeLines(QStringLiteral("old/color.ini"), kWorkedSource);
    const QByteArray sourceBytes = readBytes(source);
    // A folder occupies the destination's name. The trailing separator is cut off so that the path
    // looks like that of a file.
    destination = makeFolder(QStringLiteral("new/taken.ini")).chopped(1);
    // Explanation, overwrite question and confirmation: the name is taken, so three answers are
    // needed to reach the write itself. The fourth box is then the write error.
    platform.boxAnswers = {MsgResult::Yes, MsgResult::Yes, MsgResult::Yes};
    platform.openAnswers = {source};
    platform.saveAnswers = {destination};
    form->MENU_FILE_FILE_Click(4);
    ASSERT_EQ(platform.boxes.size(), 4u);
    EXPECT_TRUE(platform.boxes[3].text.startsWith(destination + QStringLiteral("\r\n\r\nファイルに書き込めませんでした。")))
        << platform.boxes[3].text.toStdString();
    EXPECT_EQ(platform.boxes[3].style, MsgStyle::Exclamation);
    EXPECT_EQ(readBytes(source), sourceBytes);
    expectNoDocument();
}

TEST_F(ConvertFlow, UnwritableDestinationKeepsItsBytesAndTheSource)
{
    folder.writeLines(QStringLiteral("old/color.ini"), kWorkedSource);
    const QByteArray sourceBytes = readBytes(source);
    destination = folder.write(QStringLiteral("new/locked.ini"), QByteArray("keep me"));
    // The file is made immutable because plain permissions would not stop a write by root. Where
    // that cannot be done the test is skipped, as the write would go through.
    ImmutableFile locked(destination);
    if (!locked.isSet())
        GTEST_SKIP() << "chattr +i does not work here, and as root no file mode stops a write";
    platform.boxAnswers = {MsgResult::Yes, MsgResult::Yes, MsgResult::Yes};
    platform.openAnswers = {source};
    platform.saveAnswers = {destination};
    form->MENU_FILE_FILE_Click(4);
    ASSERT_EQ(platform.boxes.size(), 4u);
    EXPECT_TRUE(platform.boxes[3].text.startsWith(destination + QStringLiteral("\r\n\r\nファイルに書き込めませんでした。")));
    // After a failed write none of the boxes may claim success, in either wording: the full
    // success and the one where just the loading failed share this beginning.
    for (const auto& box : platform.boxes)
        EXPECT_FALSE(box.text.startsWith(QStringLiteral("変換に成功しました")));
    // The old content must survive whole, so a failed write may not leave the destination emptied
    // or half written.
    EXPECT_EQ(readBytes(destination), QByteArray("keep me"));
    EXPECT_EQ(readBytes(source), sourceBytes);
    expectNoDocument();
}

}  // namespace
}  // namespace tinctora
