/*
 * Makes the files that tests feed to the program and reads back what is on disk, converting
 * between readable text and CP932 bytes. ProgramFolder owns a temporary folder for its lifetime;
 * its writeLines encodes the text, then passes through write and writeBytes to the disk. Most
 * helpers report trouble to GoogleTest themselves, while setModifiedTime leaves that to its
 * caller.
 */
#include "support/testfiles.h"

#include "core/document/colorini.h"
#include "core/text/cp932.h"
#include "files/qtext.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

namespace tinctora::test {

bool setModifiedTime(const QString& path, qint64 secondsFromNow)
{
    QFile file(path);
    // setFileTime needs an open file, and opening it read-only leaves the contents alone. A
    // negative count gives a time in the past: -3600 is an hour ago.
    return file.open(QIODevice::ReadOnly) &&
           file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(secondsFromNow), QFileDevice::FileModificationTime);
}

QByteArray cp932Lines(const QString& text)
{
    QString crlf = text;
    // Text must come with bare "\n" ends: one that already has "\r\n" would end up with "\r\r\n".
    crlf.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    const auto bytes = cp932::encode(crlf.toStdU16String());
    EXPECT_TRUE(bytes.has_value()) << "text not representable in CP932";
    return bytes ? QByteArray::fromStdString(*bytes) : QByteArray();
}

QString fromCp932(const QByteArray& bytes)
{
    const auto text = cp932::decode(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    // The marker makes a comparison fail with a readable message instead of ending the test here.
    return text ? qs(*text) : QStringLiteral("<not CP932>");
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return {};
    }
    return file.readAll();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // ASSERT_TRUE returns from this function only, so the caller carries on; ProgramFolder::write
    // still returns the path after a failure.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

ProgramFolder::ProgramFolder()
{
    EXPECT_TRUE(m_dir.isValid());
}

// A test may leave a name that is not UTF-8 in the folder (a Shift_JIS name,
// as an archive made on Windows unpacks it), which QTemporaryDir cannot name
// and so cannot remove: what it leaves goes by its bytes, so that no run of
// the tests leaves a folder behind.
ProgramFolder::~ProgramFolder()
{
    // An invalid folder was never made, so its path must not reach remove_all below.
    if (!m_dir.isValid() || m_dir.remove())
        return;
#ifdef Q_OS_WIN
    const std::filesystem::path folder(m_dir.path().toStdWString());
#else
    const std::filesystem::path folder(QFile::encodeName(m_dir.path()).toStdString());
#endif
    // With an error code, a file system failure does not throw, which in a destructor would end
    // the whole test run.
    std::error_code error;
    std::filesystem::remove_all(folder, error);
}

QString ProgramFolder::path() const
{
    return QDir::toNativeSeparators(m_dir.path());
}

QString ProgramFolder::file(const QString& name) const
{
    return QDir::toNativeSeparators(m_dir.filePath(name));
}

QString ProgramFolder::writeLines(const QString& name, const QString& text) const
{
    return write(name, cp932Lines(text));
}

QString ProgramFolder::write(const QString& name, const QByteArray& bytes) const
{
    const QString path = file(name);
    writeBytes(path, bytes);
    return path;
}

QString shippedFile(const QString& name)
{
    // The macro must be a string literal, as it is joined to "/data/" at compile time.
    return QStringLiteral(TINCTORA_SOURCE_DIR "/data/") + name;
}

std::u16string scheme(std::initializer_list<std::u16string_view> lines)
{
    // An empty list still gives the header line with its CR LF.
    std::u16string text(kHeaderLine);
    text += u"\r\n";
    for (const auto line : lines) {
        text += line;
        text += u"\r\n";
    }
    return text;
}

}  // namespace tinctora::test
