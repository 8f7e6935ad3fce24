// Form1's file commands: open, save, save as and the conversion of old files.
#include "gui/app/form1.h"

#include "core/app/appinfo.h"
#include "core/conversion/conversion.h"
#include "files/conversionfile.h"
#include "files/fileidentity.h"
#include "files/qtext.h"
#include "files/textfile.h"
#include "gui/filecmds/filedialogs.h"
#include "gui/platform/platform.h"
#include "gui/preview/previewpane.h"
#include "session/schemedocument.h"

#include <QDir>
#include <QFileInfo>


namespace tinctora {

namespace {

// Both captions serve the conversion as well, which writes a file and then reads it back.
const QString kWriting = QStringLiteral("書き込み中...");
const QString kReading = QStringLiteral("読み込み中...");

}  // namespace

// index picks the command. 3 has no case, so like every other unlisted value it does nothing.
void Form1::MENU_FILE_FILE_Click(int index)
{
    // The commands called below do not repeat this test themselves, so a new caller of theirs has
    // to make it first.
    if (commandsBlocked())
        return;
    switch (index) {
    case 0:
        openCommand();
        break;
    case 1:
        saveCommand();
        break;
    case 2:
        saveAsCommand();
        break;
    case 4:
        convertCommand();
        break;
    default:
        break;
    }
}

// Unsaved changes are settled before the dialog appears. Cancelling either step leaves the current
// document open, since openFile is reached only with a path.
void Form1::openCommand()
{
    if (!askToSaveChanges())
        return;
    DialogTitle = QStringLiteral("color.iniを開く - ") + m_baseCaption;
    const QString path = ShowOpenDialog(m_platform, this, fileFilter(), m_appDir);
    if (path.isEmpty())
        return;
    openFile(path);
}

// Loads path in place of the current document without asking about unsaved changes; the caller
// must have done that, as openCommand does. LoadColorIni is given no path, so beginLoad has to
// come first to tell the document which file is meant.
void Form1::openFile(const QString& path)
{
    m_document->beginLoad(path);
    showProgressCaption(path, kReading);
    m_platform.setBusy(true);
    bool loaded = false;
    {
        // Until the list and the page show the new document.
        const InputDiscard discarding(*this);
        loaded = LoadColorIni();
        if (loaded) {
            RefreshItemList();
            showDocumentCaption();
        } else {
            // The previous document does not come back after a failed load: the window is left
            // with none open and the bare caption.
            m_document->close();
            setWindowTitle(m_baseCaption);
        }
    }
    // Kept outside the block above so that input is no longer being discarded when these two run.
    // That is why loaded is declared before the block.
    if (loaded) {
        noticeInterruptedSaves();
        offerRecovery();
    }
    m_platform.setBusy(false);
}

// True only when the file was really written. No open document, a refusal to overwrite and a
// failed write all give false.
bool Form1::saveCommand()
{
    if (!m_document->isOpen() || !mayReplaceChangedFile())
        return false;
    return writeDocument(m_document->path());
}

// A file that has not changed gives true without a box. Otherwise only Yes does, so any other
// answer counts as a refusal.
bool Form1::mayReplaceChangedFile()
{
    // Another program (an editor, a copy of a newer scheme) may have written
    // the file since it was read or saved here; its bytes are not replaced
    // unasked.
    return !m_document->changedOnDisk() ||
           m_platform.messageBox(this,
                                 m_document->path() +
                                     QStringLiteral("\r\n\r\nこのファイルは、読み込んだ後にほかのプログラムによって"
                                                    "変更されています。\r\n上書きしてもいいですか？"),
                                 MsgStyle::YesNoQuestion) == MsgResult::Yes;
}

// The paths are compared as plain strings: the document's own path goes to SaveColorIni, and the
// same file spelled differently goes to saveColorIniAs.
bool Form1::writeDocument(const QString& path)
{
    showProgressCaption(path, kWriting);
    m_platform.setBusy(true);
    // A failed save leaves the document what it was, the caption too; the
    // warning has said why.
    const bool written = path == m_document->path() ? SaveColorIni() : saveColorIniAs(path);
    if (written)
        m_platform.messageBox(this, QStringLiteral("保存しました。\r\n\r\n") + m_document->path(),
                              MsgStyle::Information);
    return written;
}

// Up to two questions can precede the write. promptSavePath asks about any existing file, while
// mayReplaceChangedFile asks only when the target is the document's own file and it has changed on
// disk since.
void Form1::saveAsCommand()
{
    if (!m_document->isOpen())
        return;
    const auto path =
        promptSavePath(QStringLiteral("color.iniに名前を付けて保存 - ") + m_baseCaption, m_document->path());
    if (!path || refusePreviewPageDestination(*path))
        return;
    // The document's own file under another name (or the same) is replaced
    // as the save replaces it.
    if (sameFile(*path, m_document->path()) && !mayReplaceChangedFile())
        return;
    writeDocument(*path);
}

// True means refused and already explained to the user, so the caller just returns. A document
// saved over the preview page would be lost the next time the page is written.
bool Form1::refusePreviewPageDestination(const QString& path)
{
    if (!sameFile(path, m_previewPane->path()))
        return false;
    m_platform.messageBox(this,
                          displayPath(path) +
                              QStringLiteral("\r\n\r\nこのファイルはプレビューページとして書き出すファイルのため、"
                                             "保存先にできません。\r\n別のファイル名を指定してください。"),
                          MsgStyle::Exclamation);
    return true;
}

std::optional<QString> Form1::promptSavePath(const QString& title, const QString& startPath)
{
    DialogTitle = title;
    QString current = startPath;
    for (;;) {
        QString path = ShowSaveDialog(m_platform, this, fileFilter(), folderPart(current), fileNamePart(current));
        if (path.isEmpty())
            return std::nullopt;
        // Done before the existence test so that the question concerns the file that will be
        // written: typing "my" beside an existing my.ini asks about my.ini.
        path = withSettingsExtension(path);
        if (!m_platform.fileExists(path))
            return path;
        const int answer = m_platform.messageBox(
            this, path + QStringLiteral("\r\n\r\nは既に存在します。\r\n上書きしてもいいですか？"),
            MsgStyle::YesNoCancelExclamation, qs(app::kApplicationTitle) + QStringLiteral(" - 上書き確認"));
        if (answer == MsgResult::Yes)
            return path;
        // Cancel abandons the whole prompt, whereas No goes round again for another name.
        if (answer != MsgResult::No)
            return std::nullopt;
        // The dialog reopens on the refused path: /home/u/my.ini gives the folder /home/u/ and the
        // name my.ini.
        current = path;
    }
}

// Gathers source, destination and a final confirmation before touching the open document; every
// return up to that confirmation leaves it open. The work is then done by convertOldFile, which
// reports its steps through the callback and its outcome in run.
void Form1::convertCommand()
{
    const int go = m_platform.messageBox(
        this,
        QStringLiteral("ver.0.7.1以前のcolor.iniをver.0.8.0の書式に変換します。\r\n"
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
                       "　編集した場合は保存してから変換処理を行ってください。"),
        MsgStyle::YesNoQuestion);
    // The test short-circuits, so the user is asked about unsaved changes only after agreeing to
    // convert.
    if (go != MsgResult::Yes || !askToSaveChanges())
        return;

    DialogTitle = QStringLiteral("1.変換前のver.0.7.1以前のcolor.iniを開く - ") + m_baseCaption;
    const QString source = ShowOpenDialog(m_platform, this, fileFilter(), m_appDir);
    if (source.isEmpty())
        return;

    // The dialog starts on the source's own name. Accepting it unchanged brings the overwrite
    // question first and the same-path refusal after it.
    const auto destination =
        promptSavePath(QStringLiteral("2.変換後の保存先を指定する - ") + m_baseCaption, source);
    if (!destination)
        return;

    // The refusals in the order the user meets them: the page is a
    // destination of this program's own.
    const std::optional<ConversionRefusal> refusal = refuseConversion(source, *destination);
    // An empty refusal equals neither value, so a permitted pair passes both tests.
    if (refusal == ConversionRefusal::SamePath) {
        m_platform.messageBox(this, qs(kSamePathRefusal), MsgStyle::Exclamation);
        return;
    }
    if (refusePreviewPageDestination(*destination))
        return;
    if (refusal == ConversionRefusal::SourceMissing) {
        m_platform.messageBox(this, qs(kMissingSourceRefusal), MsgStyle::Exclamation);
        return;
    }
    // Items in the old header's two lines are not carried over: the user is
    // told which before saying yes.
    const QString dropped = qs(ver071HeaderItemsNote(ver071HeaderItems(readTextLines(source).lines)));
    const int confirmed = m_platform.messageBox(
        this,
        QStringLiteral("下記のように変換します。\r\n\r\n変換前(ver.0.7.1の書式)：\r\n") + source +
            QStringLiteral("\r\n\r\n変換後(ver.0.8.0の書式)：\r\n") + *destination +
            (dropped.isEmpty() ? QString() : QStringLiteral("\r\n\r\n") + dropped) +
            QStringLiteral("\r\n\r\n変換しますか？"),
        MsgStyle::YesNoQuestion);
    if (confirmed != MsgResult::Yes)
        return;

    // From here on the previous document is gone.
    std::optional<InputDiscard> discarding(std::in_place, *this);
    // Both guards sit in optionals so that each can be ended at a chosen point below; an early
    // return ends them through their destructors.
    std::optional<LoadInProgress> converting(std::in_place, *this);
    const ConvertedFile run = convertOldFile(source, *destination, [&](ConversionStep step) {
        switch (step) {
        case ConversionStep::Converting:
            m_document->beginLoad(source);
            showProgressCaption(source, QStringLiteral("変換中..."));
            m_platform.setBusy(true);
            // Lets the new caption and pointer be drawn before the conversion occupies the thread.
            m_platform.pumpEvents();
            break;
        case ConversionStep::Writing:
            // From this step the document stands for the destination and no longer for the source.
            m_document->beginLoad(*destination);
            showProgressCaption(*destination, kWriting);
            break;
        case ConversionStep::Reading:
            // As LoadColorIni reads a document.
            showProgressCaption(*destination, kReading);
            m_platform.pumpEvents();
            break;
        }
    });

    // Every ending without a document: the text box keeps what was built.
    const auto endWithoutDocument = [this] {
        m_document->close();
        setWindowTitle(m_baseCaption);
        m_platform.setBusy(false);
    };
    // Each failed ending returns from its case; only Written goes on to the code after the switch.
    switch (run.ending) {
    case ConvertedFile::Ending::Refused:
        // The source went, or took the destination's place, since the checks.
        m_platform.messageBox(
            this, qs(run.refusal == ConversionRefusal::SamePath ? kSamePathRefusal : kMissingSourceRefusal),
            MsgStyle::Exclamation);
        return;
    case ConvertedFile::Ending::SourceUnreadable:
        // Nothing was converted, so the text box is emptied. run.error is dereferenced unchecked
        // here and under Unwritable, so both endings depend on convertOldFile having set it.
        m_document->showText({});
        showDocumentText();
        warnFileError(*run.error);
        endWithoutDocument();
        return;
    case ConvertedFile::Ending::NotOldFormat:
        m_document->showText(run.converted.text);
        showDocumentText();
        m_platform.messageBox(this, qs(ver071FailureMessage(source.toStdU16String(), run.converted)),
                              MsgStyle::Exclamation);
        endWithoutDocument();
        return;
    case ConvertedFile::Ending::Unwritable:
        // The old file at the destination, if any, is as it was.
        m_document->showText(run.converted.text);
        showDocumentText();
        warnFileError(*run.error);
        endWithoutDocument();
        return;
    case ConvertedFile::Ending::Written:
        break;
    }

    // The document comes from what convertOldFile read back from the destination, not from another
    // call of LoadColorIni.
    const bool loaded = takeDocument(run.reread);
    converting.reset();
    if (loaded) {
        RefreshItemList();
        showDocumentCaption();
        // As in openFile, discarding lasts until the list and caption show the new document and
        // ends before the notice.
        discarding.reset();
        noticeInterruptedSaves();
        m_platform.messageBox(this, qs(ver071ResultMessage(destination->toStdU16String(), true)),
                              MsgStyle::Information);
    } else {
        // The destination has been written by now and stays there, although it could not be taken
        // as a document.
        m_document->close();
        setWindowTitle(m_baseCaption);
        m_platform.messageBox(this, qs(ver071ResultMessage(destination->toStdU16String(), false)),
                              MsgStyle::Exclamation);
    }
    m_platform.setBusy(false);
}

}  // namespace tinctora
