#include "core/document/lint.h"

#include "core/preview/coloursources.h"
#include "core/text/textlines.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

namespace tinctora {

namespace {

// "0x" and four hexadecimal digits, as the board reader reads a colour.
constexpr std::size_t kDigits = 4;
constexpr std::u16string_view kValueForm = u"色は0xと4桁の16進数(0xABGR)で書きます。";

// The finding of a value that is not "0x" and four hexadecimal digits, if any.
std::optional<Finding> valueFinding(std::u16string_view key, std::u16string_view value, int line)
{
    // The tests run from prefix to digits to length and stop at the first failure, so 0xF0G is
    // told as a bad digit, not as too short. The prefix is case-sensitive: 0XF00F fails it.
    const std::u16string quoted = u"の値「" + std::u16string(value) + u"」";
    if (!startsWith(value, u"0x"))
        return Finding{Finding::Severity::Warning, u"bad-value", line, std::u16string(key),
                       std::u16string(key) + quoted + u"は\"0x\"で始まっていません。" + std::u16string(kValueForm)};
    const std::u16string_view digits = value.substr(2);
    if (std::any_of(digits.begin(), digits.end(), [](char16_t c) { return hexDigitValue(c) < 0; }))
        return Finding{Finding::Severity::Warning, u"bad-digit", line, std::u16string(key),
                       std::u16string(key) + quoted + u"に16進数(0～9、A～F)でない文字があります。"};
    // A bare "0x" has no digit to fail the test above and ends here.
    if (digits.size() < kDigits)
        return Finding{Finding::Severity::Warning, u"short-value", line, std::u16string(key),
                       std::u16string(key) + quoted + u"は桁が足りません。" + std::u16string(kValueForm)};
    if (digits.size() > kDigits)
        return Finding{Finding::Severity::Warning, u"long-value", line, std::u16string(key),
                       std::u16string(key) + quoted + u"は桁が多すぎます。" + std::u16string(kValueForm)};
    return std::nullopt;
}

}  // namespace

std::u16string_view refusalCode(const ColorIniRead& read)
{
    if (read.error == ColorIniRead::Error::Header)
        return u"header";
    return read.blankLine ? u"empty-line" : u"no-value";
}

std::vector<Finding> refusalFindings(const ColorIniRead& read)
{
    if (read.error == ColorIniRead::Error::None)
        return {};
    std::u16string reason = colorIniWarning(u"", read.error);
    reason.erase(0, 4);  // the empty path's line and the empty line after it
    std::vector<Finding> findings{{Finding::Severity::Error, refusalCode(read), read.line, {}, std::move(reason)}};
    // A second finding on the same line gives the cause, next to the symptom above.
    if (const std::u16string note = lineFeedNote(read); !note.empty())
        findings.push_back({Finding::Severity::Error, u"line-ends", read.line, {}, note});
    return findings;
}

std::vector<Finding> lintScheme(std::u16string_view documentText, const PreviewPage& page)
{
    // Returns at once, or every key of the page would be listed as missing too.
    if (documentText.empty())
        return {{Finding::Severity::Warning, u"empty-file", 0, {},
                 u"color.iniが空です。項目が1つもなく、プレビューもありません。"}};
    std::set<std::u16string_view> known;
    for (const PreviewPage::Key& key : page.keys)
        known.insert(key.name);

    std::vector<Finding> findings;
    std::map<std::u16string_view, int> firstLine;  // key -> its first item line
    int number = 0;
    forEachCrLfLine(documentText, [&](std::u16string_view line) {
        ++number;
        if (isCommentLine(line))
            return;
        const std::u16string_view key = itemKey(line);
        // emplace() leaves an existing entry alone, so a third occurrence still refers to the
        // first line. The key is recorded before the LF test, which keeps it from being reported
        // as missing later.
        const auto [first, isFirst] = firstLine.emplace(key, number);
        if (line.find(u'\n') != std::u16string_view::npos) {
            // What follows the LF is another line to most programs, the
            // board reader perhaps too: the line's other findings would mislead.
            findings.push_back({Finding::Severity::Warning, u"line-ends", number, {},
                                u"行の途中に改行(LF)だけの行末があります。ウィンドウは1行として読みますが、"
                                u"Sorrelブラウザは2行として読む可能性があります。行末はCR LFにしてください。"});
            return;
        }
        // A repeated unknown key is called unknown only at its first line.
        if (!isFirst) {
            findings.push_back({Finding::Severity::Warning, u"duplicate-key", number, std::u16string(key),
                                std::u16string(key) + u"は" + decimalText(static_cast<std::size_t>(first->second)) +
                                    u"行目にもあります。Sorrelブラウザがどちらの行の色を使うかは分かりません。"});
        } else if (!known.contains(key)) {
            findings.push_back({Finding::Severity::Warning, u"unknown-key", number, std::u16string(key),
                                std::u16string(key) + u"はSorrelブラウザの項目ではありません(綴りを確かめてください)。"});
        }
        // Skips the key and " = ", so the line must contain that separator. A=B=0xF00F passes the
        // reader, but its value here is "B = 0xF00F", a bad value.
        if (auto value = valueFinding(key, line.substr(key.size() + 3), number))
            findings.push_back(std::move(*value));
    });

    for (ColourSource& source : strayColourSources(page, documentText)) {
        // Points to the item line if there is one, otherwise to the line that the preview uses.
        const int line = static_cast<int>(source.itemLine.value_or(source.previewLine));
        std::u16string message = source.key + u": プレビューは" + decimalText(source.previewLine) + u"行目から色を取りますが、";
        message += source.itemLine ? u"Sorrelブラウザは" + decimalText(*source.itemLine) + u"行目の項目を読みます。"
                                   : std::u16string(u"この項目の行はありません。");
        findings.push_back({Finding::Severity::Warning, u"comment-colour", line, source.key, std::move(message)});
    }
    // Being stable, it keeps the key's finding ahead of the value's on one line.
    std::stable_sort(findings.begin(), findings.end(),
                     [](const Finding& a, const Finding& b) { return a.line < b.line; });
    // A key that only a comment names is told once, as the preview's.
    std::set<std::u16string> stray;
    for (const Finding& finding : findings) {
        if (finding.code == u"comment-colour")
            stray.insert(finding.key);
    }

    for (const PreviewPage::Key& key : page.keys) {
        if (firstLine.contains(key.name) || stray.contains(key.name))
            continue;
        findings.push_back({Finding::Severity::Warning, u"missing-item", 0, key.name,
                            key.name + u"の行がありません。プレビューでは黒で描かれますが、Sorrelブラウザでは別の色になる可能性があります。"});
    }
    return findings;
}

std::u16string_view severityName(Finding::Severity severity)
{
    return severity == Finding::Severity::Error ? u"エラー" : u"警告";
}

}  // namespace tinctora
