#include "platform/textfile.h"

#include "platform/cp932.h"
#include "platform/textlines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace tinctora {

namespace {

FileError makeError(FileError::Kind kind, const QString& path, const QString& reason, int line = 0)
{
    return FileError{kind, displayPath(path), reason, line};
}

}  // namespace

QString displayPath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString fileErrorMessage(const FileError& error)
{
    QString text = error.path + QStringLiteral("\r\n\r\n");
    switch (error.kind) {
    case FileError::Kind::Missing:
        text += QStringLiteral("ファイルが見つかりません。");
        break;
    case FileError::Kind::Unreadable:
        text += QStringLiteral("ファイルを読み込めませんでした。\r\n理由: ") + error.reason;
        break;
    case FileError::Kind::BadEncoding:
        text += QString::number(error.line) + QStringLiteral("行目: ") + error.reason +
                QStringLiteral("\r\n内容を変えずに保存できないため、読み込みを中止しました。");
        break;
    case FileError::Kind::Unwritable:
        text += QStringLiteral("ファイルに書き込めませんでした。\r\n理由: ") + error.reason;
        break;
    }
    return text;
}

TextFileRead readTextLines(const QString& path, Cp932Check check)
{
    TextFileRead result;
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) {
        result.error = makeError(FileError::Kind::Missing, path, QStringLiteral("ファイルが見つかりません。"));
        return result;
    }
    if (info.isDir()) {
        result.error = makeError(FileError::Kind::Unreadable, path, QStringLiteral("ファイルではなくフォルダーです。"));
        return result;
    }
    // A device has no end to read up to (/dev/zero would fill the memory), and
    // opening a pipe waits for a writer: only regular files are read.
    if (info.exists() && !info.isFile()) {
        result.error = makeError(FileError::Kind::Unreadable, path, QStringLiteral("通常のファイルではありません。"));
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = makeError(FileError::Kind::Unreadable, path, file.errorString());
        return result;
    }
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        result.error = makeError(FileError::Kind::Unreadable, path, file.errorString());
        return result;
    }
    const std::string_view bytes(data.constData(), static_cast<std::size_t>(data.size()));

    std::size_t bad = 0;
    std::optional<std::u16string> text = cp932::decode(bytes, &bad);
    if (!text) {
        result.error = makeError(FileError::Kind::BadEncoding, path,
                                 QStringLiteral("Shift_JIS(CP932)の文字として読めないバイトがあります。"),
                                 lineNumberAt(bytes, bad));
        return result;
    }
    if (check == Cp932Check::RoundTrip) {
        // Counted on from the last offset: a file may hold millions of them.
        std::size_t from = 0;
        int line = 1;
        for (const std::size_t offset : cp932::otherFormOffsets(bytes, *text)) {
            line += lineNumberAt(bytes.substr(from, offset - from), offset - from) - 1;
            from = offset;
            if (result.otherFormLines.empty() || result.otherFormLines.back() != line)
                result.otherFormLines.push_back(line);
        }
    }
    result.lines = splitLines(*text);
    return result;
}

std::optional<FileError> writeTextFile(const QString& path, std::u16string_view text)
{
    std::size_t badIndex = 0;
    const std::optional<std::string> bytes = cp932::encode(text, &badIndex);
    if (!bytes) {
        const auto line = splitLines(text.substr(0, badIndex + 1)).size();
        return makeError(FileError::Kind::Unwritable, path,
                         QString::number(line) + QStringLiteral("行目にShift_JIS(CP932)で書けない文字があります。"));
    }

    // QSaveFile follows a symbolic link and replaces the file it names, so the
    // link itself survives.
    const QFileInfo target(path);
    if (target.isDir())
        return makeError(FileError::Kind::Unwritable, path, QStringLiteral("同じ名前のフォルダーがあります。"));
    // QSaveFile would rename its temporary file over a device or a pipe.
    if (target.exists() && !target.isFile())
        return makeError(FileError::Kind::Unwritable, path, QStringLiteral("通常のファイルではありません。"));

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return makeError(FileError::Kind::Unwritable, path, file.errorString());
    const qint64 size = static_cast<qint64>(bytes->size());
    // write() only fills QFileDevice's buffer; a full disk shows when the
    // buffer reaches the file, and commit() would not notice a failed flush: it
    // would rename the short temporary file over the target.
    if (file.write(bytes->data(), size) != size || !file.flush()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return makeError(FileError::Kind::Unwritable, path, reason);
    }
    if (!file.commit())
        return makeError(FileError::Kind::Unwritable, path, file.errorString());
    return std::nullopt;
}

}  // namespace tinctora
