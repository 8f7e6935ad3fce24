/*
 * Passes output to a device and shapes messages for it; writeData() and finish() both report
 * failures to lost(), whose flags are never cleared, so one loss settles what finish() returns.
 */
#include "cli/output.h"

#include "files/fileidentity.h"

#include <QFileDevice>

namespace tinctora::cli {

Stream::Stream(QIODevice& device) : m_device(device)
{
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

bool Stream::finish()
{
    if (auto* file = qobject_cast<QFileDevice*>(&m_device); file && !file->flush())
        lost();
    return !m_lost;
}

QString Stream::reason() const
{
    return m_diskFull ? QStringLiteral("ディスクの空き容量が足りません。")
                      : QStringLiteral("出力先が書き込みを受け付けませんでした。");
}

qint64 Stream::writeData(const char* data, qint64 size)
{
    const qint64 written = m_device.write(data, size);
    // A short count is a loss as much as -1 is.
    if (written != size)
        lost();
    return written;
}

void Stream::lost()
{
    m_lost = true;
    if (auto* file = qobject_cast<QFileDevice*>(&m_device); file && file->error() == QFileDevice::ResourceError)
        m_diskFull = true;
}

void say(QIODevice& device, QString text)
{
    text.replace(kCrLf, QStringLiteral("\n"));
    text += u'\n';
    device.write(text.toUtf8());
}

QIODevice& reportStream(const QString& written, QIODevice& out, QIODevice& err)
{
#ifdef Q_OS_WIN
    // A name cannot lead to standard output there.
    Q_UNUSED(written)
    Q_UNUSED(err)
    return out;
#else
    // Two empty optionals compare equal, so without the test of file a target that has no identity
    // would pass for standard output whenever /dev/stdout has none either.
    const std::optional<FileIdentity> file = identityOf(written);
    return file && file == identityOf(QStringLiteral("/dev/stdout")) ? err : out;
#endif
}

}  // namespace tinctora::cli
