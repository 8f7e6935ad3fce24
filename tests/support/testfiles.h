#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <string>

namespace tinctora::test {

// The format's header line as the tests' UTF-8 texts write it, "\n" ended.
inline const QString kHeader = QStringLiteral("// 色のフォーマット0xABGR(R:赤,G:緑,B:青の16進数)\n");

// UTF-8 text with "\n" line ends -> CP932 bytes with CR LF.
QByteArray cp932Lines(const QString& text);
// CP932 bytes -> UTF-8 QString (for readable assertions); "\r\n" stays.
QString fromCp932(const QByteArray& bytes);

QByteArray readBytes(const QString& path);
void writeBytes(const QString& path, const QByteArray& bytes);
// Gives a file the modification time so many seconds from now (an hour away
// is further than any write of a test comes); false when it could not.
bool setModifiedTime(const QString& path, qint64 secondsFromNow);

// A temporary program folder; paths in it use native separators, the folder
// path ends without one.
class ProgramFolder {
public:
    ProgramFolder();
    ~ProgramFolder();
    QString path() const;
    QString file(const QString& name) const;
    // Writes a file of CP932 lines from UTF-8 text ("\n" becomes CR LF).
    QString writeLines(const QString& name, const QString& text) const;
    QString write(const QString& name, const QByteArray& bytes) const;

private:
    QTemporaryDir m_dir;
};

// The shipped data file of that name (data/color.txt ...).
QString shippedFile(const QString& name);

// A scheme of the format's header, then the given item/comment lines, CR LF ended.
std::u16string scheme(std::initializer_list<std::u16string_view> lines);

}  // namespace tinctora::test
