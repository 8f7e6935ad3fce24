// convert: old files into new ones, one by one or into a folder.
#include "cli/cli.h"
#include "cli/commandline.h"
#include "cli/commands.h"
#include "cli/filenames.h"
#include "cli/output.h"
#include "cli/schemes.h"

#include "core/conversion/conversion.h"
#include "files/conversionfile.h"
#include "files/fileidentity.h"
#include "files/qtext.h"

#include <QDir>
#include <QFileInfo>

namespace tinctora::cli {

namespace {

class Conversion {
public:
    Conversion(bool force, QIODevice& out, QIODevice& err) : m_force(force), m_out(out), m_err(err) {}

    // The files of the batch, so that none of them is taken as a destination.
    void addSource(const QString& source) { m_sources.add(source); }

    // One old file to one new file; false when it was refused or not written.
    bool convert(const QString& source, const QString& destination)
    {
        const auto refusalText = [&](ConversionRefusal refusal) {
            return refusal == ConversionRefusal::SamePath
                       ? shownFileName(source) + kCrLf + kCrLf + qs(kSamePathRefusal)
                       : shownFileName(source) + kCrLf + kCrLf + qs(kMissingSourceRefusal);
        };
        if (const auto refusal = refuseConversion(source, destination))
            return refuse(refusalText(*refusal));
        // Another source of the batch, read before or after this one: --force
        // must not let a conversion replace a file the user asked to convert.
        if (m_sources.contains(destination))
            return refuse(shownFileName(destination) + kCrLf + kCrLf +
                          QStringLiteral("この実行で変換するファイルのため、変換後のファイルで上書きしません。"));
        // Two sources of one name in a batch land on one destination: the
        // second would silently replace the first one's result.
        if (m_written.contains(destination))
            return refuse(shownFileName(destination) + kCrLf + kCrLf +
                          QStringLiteral("同じ名前のファイルをこの実行で既に変換したため、上書きしません。"));
        if (!m_force && occupied(destination))
            return refuse(shownFileName(destination) + kCrLf + kCrLf + QStringLiteral("は既に存在します。") + kCrLf +
                          QStringLiteral("上書きするには --force を指定してください。"));

        const ConvertedFile run = convertOldFile(source, destination);
        switch (run.ending) {
        case ConvertedFile::Ending::Refused:
            return refuse(refusalText(run.refusal));
        case ConvertedFile::Ending::SourceUnreadable:
        case ConvertedFile::Ending::Unwritable:
            return refuse(fileErrorText(*run.error));
        case ConvertedFile::Ending::NotOldFormat:
            return refuse(qs(ver071FailureMessage(shownFileName(source).toStdU16String(), run.converted)) +
                          (run.converted.line > 0 ? lineNote(run.converted.line) : QString()));
        case ConvertedFile::Ending::Written:
            break;
        }
        m_written.add(destination);

        // The window opens the new file as its document; a file it would refuse
        // is a failed conversion even though it was written.
        const QString warning = documentWarning(destination, run.reread);
        if (!warning.isEmpty()) {
            say(m_err, warning);
            return refuse(qs(ver071ResultMessage(shownFileName(destination).toStdU16String(), false)));
        }
        say(m_out, qs(ver071ResultMessage(shownFileName(destination).toStdU16String(), true)));
        if (const QString dropped = qs(ver071HeaderItemsNote(run.converted.headerItems)); !dropped.isEmpty())
            say(m_err, shownFileName(source) + kCrLf + kCrLf + dropped);
        return true;
    }

private:
    bool refuse(const QString& text)
    {
        say(m_err, text);
        return false;
    }

    bool m_force;
    QIODevice& m_out;
    QIODevice& m_err;
    FileSet m_written;
    FileSet m_sources;
};

}  // namespace

int convert(const CommandLine& line, QIODevice& out, QIODevice& err)
{
    Conversion conversion(line.force, out, err);
    if (!line.toDir) {
        if (refuseUnrepresentable(err, {&line.operands[0], &line.operands[1]}))
            return kExitRefused;
        return conversion.convert(fullPath(line.operands[0]), fullPath(line.operands[1])) ? kExitSuccess
                                                                                          : kExitRefused;
    }

    const QString folder = fullPath(*line.toDir);
    if (!makeTargetFolder(*line.toDir, err))
        return kExitRefused;
    // Every operand is listed before anything is written, so that each
    // destination is known not to be a source of the batch.
    int result = kExitSuccess;
    std::vector<std::pair<QString, std::vector<BatchEntry>>> listed;
    for (const QString& operand : line.operands) {
        if (!isRepresentable(operand)) {
            listed.push_back({operand, {}});
            continue;
        }
        const QString path = fullPath(operand);
        listed.push_back({operand, batchEntries(path, QStringLiteral("通常のファイルではないため、変換しませんでした。"))});
        for (const BatchEntry& entry : listed.back().second) {
            if (entry.refusal.isEmpty())
                conversion.addSource(entry.path);
        }
    }
    for (const auto& [operand, entries] : listed) {
        if (refuseUnrepresentable(err, {&operand})) {
            result = kExitRefused;
            continue;
        }
        if (entries.empty()) {
            say(err, shownFileName(fullPath(operand)) + kCrLf + kCrLf + QStringLiteral("変換する.iniファイルがありません。"));
            result = kExitRefused;
        }
        // One refused or skipped file does not stop the others.
        for (const BatchEntry& entry : entries) {
            if (!entry.refusal.isEmpty()) {
                say(err, entry.refusal);
                result = kExitRefused;
                continue;
            }
            const QString destination = displayPath(QDir(folder).filePath(QFileInfo(entry.path).fileName()));
            if (!conversion.convert(entry.path, destination))
                result = kExitRefused;
        }
    }
    return result;
}

}  // namespace tinctora::cli
