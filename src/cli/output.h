#pragma once

#include <QIODevice>
#include <QString>

// How the tool writes to standard output and standard error.
namespace tinctora::cli {

inline const QString kCrLf = QStringLiteral("\r\n");

// Standard output or standard error as the commands write to it. A write
// that fails is remembered: QFileDevice forgets its error at the next write,
// and a line lost on the way is a failed run however the later ones went.
class Stream : public QIODevice {
public:
    explicit Stream(QIODevice& device);

    // Hands on what the system still holds back; false when anything written
    // was lost.
    bool finish();

    // QFileDevice's own texts are English; it tells a full disk from other failures.
    QString reason() const;

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    void lost();

    QIODevice& m_device;
    bool m_lost = false;
    bool m_diskFull = false;
};

// Box texts join their lines with CR LF; a terminal wants "\n".
void say(QIODevice& device, QString text);

// Where a command tells what it wrote: standard output, or standard error
// when the file it wrote is standard output itself (-o /dev/stdout), which
// then holds what was written and nothing else.
QIODevice& reportStream(const QString& written, QIODevice& out, QIODevice& err);

}  // namespace tinctora::cli
