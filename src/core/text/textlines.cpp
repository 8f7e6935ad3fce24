/*
 * Splits UTF-16 text into lines that own their characters, and numbers lines in raw bytes by
 * counting the line ends before an offset.
 */
#include "core/text/textlines.h"

namespace tinctora {

std::vector<std::u16string> splitLines(std::u16string_view text)
{
    std::vector<std::u16string> lines;
    forEachLine(text, [&](std::u16string_view line) {
        lines.emplace_back(line);
        return true;
    });
    return lines;
}

int lineNumberAt(std::string_view bytes, std::size_t offset)
{
    int line = 1;
    for (std::size_t i = 0; i < offset && i < bytes.size(); ++i) {
        if (bytes[i] != '\r')
            continue;
        if (i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            if (i + 1 >= offset)
                break;
            ++i;
        }
        ++line;
    }
    return line;
}

}  // namespace tinctora
