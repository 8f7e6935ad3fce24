/*
 * Reads CP932 files into UTF-16 text or lines, writes such text back, and turns what went wrong
 * into the message the user sees. A read fetches the whole file as bytes, decodes them, and on
 * refusal works out whether UTF-8 explains it; a write encodes the whole text before the file
 * writer is called. Failures travel as FileError values, and fileErrorMessage() puts them into
 * words only when asked. A FileState taken from the bytes lets changedSince() tell later whether
 * the file on the disk is still the same.
 */
#include "files/textfile.h"

#include "core/text/cp932.h"
#include "core/text/textlines.h"
#include "files/fileio.h"

#include <QCryptographicHash>
#include <QDir>
#include <QStringDecoder>

#include <variant>

namespace tinctora {

namespace fileio {

// Only Other shows systemCode, through the line after the switch; the other reasons ignore it. The
// switch has no default, so a compiler that checks enums can point out a Reason that was added
// without a text.
QString reasonText(Reason reason, int systemCode)
{
    switch (reason) {
    case Reason::Missing:
        return QStringLiteral("ファイルが見つかりません。");
    case Reason::FolderMissing:
        return QStringLiteral("保存先のフォルダーが見つかりません。");
    case Reason::NotAFolderOnPath:
        return QStringLiteral("パスの途中にフォルダーではないファイルがあります。");
    case Reason::IsFolder:
        return QStringLiteral("ファイルではなくフォルダーです。");
    case Reason::FolderInTheWay:
        return QStringLiteral("同じ名前のフォルダーがあります。");
    case Reason::NotRegular:
        return QStringLiteral("通常のファイルではありません。");
    case Reason::FileReadDenied:
        return QStringLiteral("このファイルを読み込む権限がありません。");
    case Reason::FileWriteDenied:
        return QStringLiteral("このファイルを書き換える権限がありません。");
    case Reason::FolderDenied:
        return QStringLiteral("ファイルのあるフォルダーを開く権限がありません。");
    case Reason::FolderWriteDenied:
        return QStringLiteral("保存先のフォルダーにファイルを作る権限がありません。");
    case Reason::NameTooLong:
        return QStringLiteral("ファイル名またはパスが長すぎます。");
    case Reason::DiskFull:
        return QStringLiteral("ディスクの空き容量が足りません。");
    case Reason::ReadOnlyDisk:
        return QStringLiteral("読み取り専用のドライブです。");
    case Reason::InUse:
        return QStringLiteral("ファイルが他のプログラムで使用中です。");
    case Reason::LinkLoop:
        return QStringLiteral("シンボリックリンクが循環しています。");
    case Reason::OutOfResources:
        return QStringLiteral("システムのメモリーまたはファイルハンドルが足りません。");
    case Reason::IoFailure:
        return QStringLiteral("ディスクの入出力エラーが発生しました。");
    case Reason::TooLargeToRewrite:
        return QStringLiteral("元のファイルが大きすぎるため、安全に書き換えられません。");
    case Reason::SizeLimit:
        return QStringLiteral("このプログラムが書けるファイルの大きさの上限(ulimit -f)を超えます。");
    case Reason::LinkRefused:
        return QStringLiteral("誰でも書き込めるフォルダーにある他のユーザーのシンボリックリンクのため、たどりませんでした。");
    case Reason::ChangedMeanwhile:
        return QStringLiteral("書き込みの途中で、パスのシンボリックリンクが変わりました。");
    case Reason::NoBackup:
        return QStringLiteral("元の内容の控えを作れないため、ファイルを書き換えませんでした。");
    case Reason::Utf8:
        return QStringLiteral("UTF-8で書かれたファイルです。Shift_JIS(CP932)のファイルではないため、読み込みを中止しました。");
    case Reason::NotCp932:
        return QStringLiteral("Shift_JIS(CP932)の文字として読めないバイトがあります。\r\n読み込みを中止しました。");
    case Reason::NotEncodable:
        // Said with its line: see fileErrorMessage().
        return QStringLiteral("Shift_JIS(CP932)で書けない文字があります。");
    case Reason::None:
        return {};
    case Reason::Other:
        break;
    }
    return QStringLiteral("システムエラーが発生しました(エラー番号 %1)。").arg(systemCode);
}

FileError makeError(FileError::Kind kind, const QString& path, Reason reason, int systemCode, Step step)
{
    // The path is stored in its display form, so fileErrorMessage() can use it as it is.
    FileError error{kind, displayPath(path), reason};
    error.systemCode = systemCode;
    error.step = step;
    return error;
}

FileError tooLargeError(const QString& path, qint64 size)
{
    FileError error = makeError(FileError::Kind::TooLarge, path, Reason::None);
    error.size = size;
    return error;
}

// Expects a reader that stops at limit + 1 bytes: the one extra byte proves the file too large
// without reading the rest. A file of exactly limit bytes passes. The size reported is therefore
// limit + 1, the least the file can have, and *state is left untouched on that path.
std::optional<FileError> finishRead(const QString& path, qint64 limit, QByteArray* bytes, FileState* state)
{
    if (bytes->size() > limit) {
        bytes->clear();
        return tooLargeError(path, limit + 1);
    }
    // Taken from the bytes in memory, not from a second look at the disk, so the state describes
    // just what the caller received.
    if (state)
        *state = stateOf(std::string_view(bytes->constData(), static_cast<std::size_t>(bytes->size())));
    return std::nullopt;
}

}  // namespace fileio

namespace {

// Bytes that CP932 refused: a file saved as UTF-8 is the usual cause, and
// worth naming, since the user can save it again in the right encoding.
bool looksLikeUtf8(const QByteArray& bytes)
{
    // The byte order mark settles it, even if malformed bytes follow.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return true;
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The decoder's call returns a proxy that decodes only as it becomes a QString. Without this
    // variable hasError() would be asked before any byte was decoded.
    const QString decoded = utf8(bytes);
    Q_UNUSED(decoded);
    return !utf8.hasError();
}

}  // namespace

QString displayPath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString fileErrorMessage(const FileError& error)
{
    using Reason = FileError::Reason;
    QString reason = fileio::reasonText(error.reason, error.systemCode);
    if (error.reason == Reason::NotEncodable)
        reason = QString::number(error.line) + QStringLiteral("行目に") + reason;
    // NoBackup says only that no copy could be made; the second reason, on its own line, says why.
    if (error.reason == Reason::NoBackup && error.copyReason != Reason::None)
        reason += QStringLiteral("\r\n") + fileio::reasonText(error.copyReason, error.copySystemCode);
    if (!error.oldBytesCopy.isEmpty())
        reason += QStringLiteral("\r\n元の内容は次のファイルに残っています: ") + error.oldBytesCopy;
    if (!error.newBytesCopy.isEmpty())
        reason += QStringLiteral("\r\n保存する内容は次のファイルに残っています: ") + error.newBytesCopy;
    QString text = error.path + QStringLiteral("\r\n\r\n");
    switch (error.kind) {
    case FileError::Kind::Missing:
        text += reason;
        break;
    case FileError::Kind::Unreadable:
        text += QStringLiteral("ファイルを読み込めませんでした。\r\n理由: ") + reason;
        break;
    case FileError::Kind::BadEncoding:
        // readDecoded() sets a line for NotCp932 but none for Utf8, where the whole file is in the
        // other encoding.
        if (error.line > 0)
            text += QString::number(error.line) + QStringLiteral("行目: ");
        text += reason;
        break;
    case FileError::Kind::Unwritable:
        text += QStringLiteral("ファイルに書き込めませんでした。\r\n理由: ") + reason;
        break;
    case FileError::Kind::TooLarge:
        // The reason is not used here; the two sizes take its place. The 64MiB is plain text, so
        // it has to be changed together with kMaxTextFileSize.
        text += QStringLiteral("ファイルが大きすぎるため、読み込みませんでした。\r\n"
                               "ファイルのサイズ: %1バイト\r\n"
                               "読み込めるサイズの上限: %2バイト(64MiB)")
                    .arg(error.size)
                    .arg(kMaxTextFileSize);
        break;
    }
    return text;
}

namespace {

// The file's bytes in data and their text, or nothing with *error set.
std::optional<std::u16string> readDecoded(const QString& path, QByteArray* data, std::optional<FileError>* error,
                                          FileState* state = nullptr)
{
    if (auto failed = fileio::readWholeFile(path, kMaxTextFileSize, data, state)) {
        *error = std::move(failed);
        return std::nullopt;
    }
    const std::string_view bytes(data->constData(), static_cast<std::size_t>(data->size()));
    std::size_t bad = 0;
    std::optional<std::u16string> text = cp932::decode(bytes, &bad);
    if (!text) {
        // Asked only after CP932 has refused the bytes: a file valid in both, such as plain ASCII,
        // is read as CP932 without a word.
        if (looksLikeUtf8(*data)) {
            *error = fileio::makeError(FileError::Kind::BadEncoding, path, FileError::Reason::Utf8);
        } else {
            *error = fileio::makeError(FileError::Kind::BadEncoding, path, FileError::Reason::NotCp932);
            (*error)->line = lineNumberAt(bytes, bad);
        }
    }
    return text;
}

}  // namespace

TextFileText readTextFile(const QString& path)
{
    TextFileText result;
    QByteArray data;
    if (std::optional<std::u16string> text = readDecoded(path, &data, &result.error, &result.state))
        result.text = std::move(*text);
    return result;
}

TextFileRead readTextLines(const QString& path, Cp932Check check)
{
    TextFileRead result;
    QByteArray data;
    std::optional<std::u16string> text = readDecoded(path, &data, &result.error, &result.state);
    if (!text)
        return result;
    const std::string_view bytes(data.constData(), static_cast<std::size_t>(data.size()));
    if (check == Cp932Check::RoundTrip) {
        // Counted on from the last offset: a file may hold millions of them.
        std::size_t from = 0;
        int line = 1;
        for (const std::size_t offset : cp932::otherFormOffsets(bytes, *text)) {
            line += lineNumberAt(bytes.substr(from, offset - from), offset - from) - 1;
            from = offset;
            // Lines come in ascending order, so comparing with the last entry is enough to list
            // each one once.
            if (result.otherFormLines.empty() || result.otherFormLines.back() != line)
                result.otherFormLines.push_back(line);
        }
    }
    result.lines = splitLines(*text);
    return result;
}

namespace {

std::variant<std::string, FileError> encodeForFile(const QString& path, std::u16string_view text)
{
    std::size_t badIndex = 0;
    std::optional<std::string> bytes = cp932::encode(text, &badIndex);
    if (!bytes) {
        FileError error = fileio::makeError(FileError::Kind::Unwritable, path, FileError::Reason::NotEncodable);
        error.line = static_cast<int>(splitLines(text.substr(0, badIndex + 1)).size());
        return error;
    }
    return std::move(*bytes);
}

}  // namespace

std::optional<FileError> writeTextFile(const QString& path, std::u16string_view text, WriteTarget target,
                                       FileState* written)
{
    // Encoded in full before the writer is called, so a text with a character CP932 lacks never
    // reaches the file.
    auto bytes = encodeForFile(path, text);
    if (auto* error = std::get_if<FileError>(&bytes))
        return *error;
    return fileio::writeFile(path, std::get<std::string>(bytes), target, written);
}

// Takes the bytes as they are, with no check that they are CP932.
std::optional<FileError> writeFileBytes(const QString& path, std::string_view bytes, WriteTarget target,
                                        FileState* written)
{
    return fileio::writeFile(path, bytes, target, written);
}

namespace fileio {

FileState stateOf(std::string_view bytes)
{
    const QByteArrayView view(bytes.data(), static_cast<qsizetype>(bytes.size()));
    // An empty file still counts as existing, with size 0 and the digest of no bytes, which keeps
    // it apart from a missing one.
    return {true, view.size(), QCryptographicHash::hash(view, QCryptographicHash::Sha256)};
}

}  // namespace fileio

// Compares content, not timestamps, so a file rewritten with the same bytes counts as unchanged.
// The price is a read of the whole file at each call.
bool changedSince(const QString& path, const FileState& state)
{
    QByteArray bytes;
    FileState now;
    // A missing file is unchanged only if it was missing before. Any other failure, such as a
    // denied read or a file grown beyond the limit, counts as a change, since sameness cannot be
    // shown.
    if (const auto error = fileio::readWholeFile(path, kMaxTextFileSize, &bytes, &now))
        return !(error->kind == FileError::Kind::Missing && !state.exists);
    return !state.exists || now.size != state.size || now.digest != state.digest;
}

QStringList interruptedSaveCopies(const QString& path)
{
    return fileio::backupsOf(path);
}

// Meant for a list that is not empty: the copies are named one to a line, just as given. It only
// builds the text; deleting them is left to the user.
QString interruptedSaveNotice(const QString& path, const QStringList& copies)
{
    return displayPath(path) + QStringLiteral("\r\n\r\n") +
           QStringLiteral("このファイルの保存が前に中断されました。保存する前の内容は次のファイルに残っています:\r\n") +
           copies.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n") +
           QStringLiteral("内容を確かめてから、要らなければ削除してください。");
}

}  // namespace tinctora
