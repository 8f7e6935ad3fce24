#pragma once

#include <QByteArray>
#include <QString>

// File names as the system gives them. On POSIX a name is bytes; an archive
// made on Windows can hold names in Shift_JIS, which are not UTF-8. Such a
// name is carried with each byte that is not part of a UTF-8 character as a
// lone surrogate U+DC80..U+DCFF (valid UTF-8 never decodes to one), so that it
// can be recognised and named, and is never turned into another file's name.
namespace tinctora::cli {

QString decodeFileName(const QByteArray& bytes);

// False for a name that holds bytes that are not UTF-8.
bool isRepresentable(const QString& name);

// The name for a message: each byte that is not UTF-8 written as \xNN, and so
// is each UTF-8 byte of a character that a terminal would obey or that would
// reorder the text around it: C0 and C1 controls, DEL, the line and paragraph
// separators, and the bidirectional embeddings, overrides and isolates.
QString shownFileName(const QString& name);

}  // namespace tinctora::cli
