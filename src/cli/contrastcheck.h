#pragma once

#include <QIODevice>
#include <QJsonObject>
#include <QString>

#include <string>

namespace tinctora {
struct PreviewPage;
}

// check --contrast: the pairs of a scheme that read badly on the console, the
// one set of changes that mends them all, and the fixed scheme.
namespace tinctora::cli {

struct CommandLine;

// Checks one scheme read from path, with the page the window would write of
// it; with --format json its results go into object, else its report to out. The exit code for the file: refused when a
// pair is below the minimum, or with --fix when the fix does not reach it or
// its scheme cannot be written.
int checkContrast(const QString& path, const std::u16string& text, const PreviewPage& page, const CommandLine& line,
                  QJsonObject& object, QIODevice& out, QIODevice& err);

}  // namespace tinctora::cli
