#include "cli/wildcards.h"

#ifdef Q_OS_WIN
#include <algorithm>

#include <windows.h>
#endif

namespace tinctora::cli {

#ifdef Q_OS_WIN

namespace {

bool holdsWildcard(const QString& operand)
{
    return operand.contains(u'*') || operand.contains(u'?');
}

// The names the system matches with the pattern, each after the folder part
// of the pattern as it was typed. A wildcard in the folder part matches
// nothing: the system takes one in the last part only.
QStringList matchesOf(const QString& pattern)
{
    qsizetype folderEnd = std::max(pattern.lastIndexOf(u'\\'), pattern.lastIndexOf(u'/')) + 1;
    if (folderEnd == 0 && pattern.size() >= 2 && pattern[1] == u':')
        folderEnd = 2;  // "C:*.ini", in the current folder of drive C
    const QString folder = pattern.left(folderEnd);

    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileExW(reinterpret_cast<const wchar_t*>(pattern.utf16()), FindExInfoBasic, &found,
                                           FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE)
        return {};
    QStringList names;
    do {
        const QString name = QString::fromWCharArray(found.cFileName);
        if (name == u"." || name == u"..")
            continue;
        if (found.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM))
            continue;
        names << folder + name;
    } while (FindNextFileW(search, &found));
    FindClose(search);

    // The order of a listing is the file system's (FAT and network shares
    // keep none): the order NTFS lists names in makes it one everywhere.
    const auto compare = [](const QString& a, const QString& b, BOOL ignoreCase) {
        return CompareStringOrdinal(reinterpret_cast<const wchar_t*>(a.utf16()), int(a.size()),
                                    reinterpret_cast<const wchar_t*>(b.utf16()), int(b.size()), ignoreCase);
    };
    std::sort(names.begin(), names.end(), [&](const QString& a, const QString& b) {
        const int order = compare(a, b, TRUE);
        return order == CSTR_EQUAL ? compare(a, b, FALSE) == CSTR_LESS_THAN : order == CSTR_LESS_THAN;
    });
    return names;
}

}  // namespace

QStringList expandWildcards(const QStringList& operands)
{
    QStringList expanded;
    for (const QString& operand : operands) {
        const QStringList matches = holdsWildcard(operand) ? matchesOf(operand) : QStringList();
        if (matches.isEmpty())
            expanded << operand;
        else
            expanded << matches;
    }
    return expanded;
}

#else

QStringList expandWildcards(const QStringList& operands)
{
    return operands;
}

#endif

}  // namespace tinctora::cli
