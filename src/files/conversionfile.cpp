/*
 * Converts an old file into a new one in a fixed order: check the two paths, read the source,
 * convert its lines in memory, write the destination, read it back. A refusal or a failure up to
 * the write returns at once with its own ending, so the destination is not touched until the whole
 * text has been converted.
 */
#include "files/conversionfile.h"

#include "files/fileidentity.h"

#include <QFileInfo>

namespace tinctora {

// The path check comes first: a missing source that is also named as the destination gives
// SamePath, not SourceMissing.
std::optional<ConversionRefusal> refuseConversion(const QString& source, const QString& destination)
{
    // The source is never written, whatever name the destination was given.
    if (sameConversionPath(source.toStdU16String(), destination.toStdU16String()) || sameFile(source, destination))
        return ConversionRefusal::SamePath;
    if (!QFileInfo::exists(source))
        return ConversionRefusal::SourceMissing;
    return std::nullopt;
}

ConvertedFile convertOldFile(const QString& source, const QString& destination,
                             const std::function<void(ConversionStep)>& onStep)
{
    const auto step = [&](ConversionStep s) {
        if (onStep)
            onStep(s);
    };
    ConvertedFile run;
    if (const auto refusal = refuseConversion(source, destination)) {
        run.refusal = *refusal;
        return run;
    }
    step(ConversionStep::Converting);
    // The source is only read: a character with two byte forms is carried
    // over and written in its preferred form.
    const TextFileRead read = readTextLines(source);
    if (read.error) {
        run.ending = ConvertedFile::Ending::SourceUnreadable;
        run.error = read.error;
        return run;
    }
    run.converted = convertVer071(read.lines);
    if (run.converted.error != Ver071Conversion::Error::None) {
        run.ending = ConvertedFile::Ending::NotOldFormat;
        return run;
    }
    step(ConversionStep::Writing);
    if (auto error = writeTextFile(destination, run.converted.text, WriteTarget::Document)) {
        run.ending = ConvertedFile::Ending::Unwritable;
        run.error = std::move(error);
        return run;
    }
    step(ConversionStep::Reading);
    // Set before the read back, so the ending reports the write alone, whatever reread then holds.
    run.ending = ConvertedFile::Ending::Written;
    run.reread = readTextFile(destination);
    return run;
}

}  // namespace tinctora
