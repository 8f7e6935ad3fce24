#pragma once

#include "core/conversion/conversion.h"
#include "files/textfile.h"

#include <QString>

#include <functional>
#include <optional>

// The conversion of an old color.ini file into a new one, from the checks to
// the new file read back: the window and the tool each turn its outcome into
// their own boxes and messages.
namespace tinctora {

// Why a conversion is refused before anything is read.
enum class ConversionRefusal {
    SamePath,       // the destination would replace the source
    SourceMissing,  // there is no source file
};

// The source and the destination name one file (letter case ignored, as the
// conversion compares them, or one file on disk under two names), or there
// is no source.
std::optional<ConversionRefusal> refuseConversion(const QString& source, const QString& destination);

// How a conversion ended.
struct ConvertedFile {
    enum class Ending {
        Refused,           // refusal says why; nothing was read or written
        SourceUnreadable,  // error says why; nothing was written
        NotOldFormat,      // converted.error and .line say where; nothing was written
        Unwritable,        // error says why; the destination is as it was
        Written,           // the destination holds converted.text; reread is what it reads back
    };
    Ending ending = Ending::Refused;
    ConversionRefusal refusal = ConversionRefusal::SamePath;
    std::optional<FileError> error;
    Ver071Conversion converted;  // the text as far as it was built
    TextFileText reread;
};

// What a conversion is doing, for a caller that shows it.
enum class ConversionStep { Converting, Writing, Reading };

// Checks (refuseConversion()), reads the source, converts it, writes the
// destination as a document and reads it back.
ConvertedFile convertOldFile(const QString& source, const QString& destination,
                             const std::function<void(ConversionStep)>& onStep = {});

}  // namespace tinctora
