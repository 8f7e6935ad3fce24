#pragma once

#include "core/document/colorini.h"
#include "core/preview/previewpage.h"

#include <string>
#include <string_view>
#include <vector>

// What a scheme's author is told about a color.ini: what makes the window
// refuse it (errors), and what it loads with although the board reader may
// show something else than its author meant (warnings).
namespace tinctora {

struct Finding {
    enum class Severity { Error, Warning };
    Severity severity = Severity::Warning;
    std::u16string_view code;  // a short name that scripts can rely on: "duplicate-key"
    int line = 0;              // from 1; 0 for the file as a whole
    std::u16string key;        // the item it is about; "" when none
    std::u16string message;    // one Japanese sentence or two
};

// The code of the reader's refusal: "header", "empty-line" or "no-value".
std::u16string_view refusalCode(const ColorIniRead& read);

// The errors of a refused read, on its line: the refusal (its message is the
// warning's text after the file's name, lines joined by CR LF) and, when an LF
// that ends no line is its cause, "line-ends" too.
std::vector<Finding> refusalFindings(const ColorIniRead& read);

// The warnings of an accepted document, in line order, then those of the file
// as a whole: the keys the board reader knows are the preview page's.
//   empty-file      the file is empty: no item, no preview
//   line-ends       a line holds an LF that ends no line
//   duplicate-key   a key's second (third ...) item line
//   unknown-key     a key the board reader does not know
//   bad-value       a value that does not begin with "0x"
//   bad-digit       a value with a character that is no hexadecimal digit
//   short-value     fewer than four digits
//   long-value      more than four digits
//   comment-colour  the preview takes the key's colour from another line
//                   (a comment, a longer key) than the board reader reads
//   missing-item    a known key without an item line (one finding per key)
std::vector<Finding> lintScheme(std::u16string_view documentText, const PreviewPage& page);

// "エラー" or "警告".
std::u16string_view severityName(Finding::Severity severity);

}  // namespace tinctora
