#pragma once

#include "core/app/buildconfig.h"
#include "core/text/textlines.h"

#include <string>
#include <string_view>

// The program's build constants, in one place (the version numbers come from
// the build, see buildconfig.h.in).
namespace tinctora::app {

inline constexpr std::u16string_view kApplicationTitle = u"Tinctora";
inline constexpr std::u16string_view kCopyright = u"Copyright (C) 2026 Tinctora developers";
// Placeholder addresses of our own (the .example domain is reserved for this).
inline constexpr std::u16string_view kHomePageAddress = u"http://tinctora.example/";
inline constexpr std::u16string_view kSampleWebAddress = u"http://bbs.tinctora.example/";
// The executable's name without folder or extension; the settings file is named after it.
inline constexpr std::u16string_view kExecutableStem = u"TINCTO";

// "Tinctora Version 0.2.0"
inline std::u16string baseCaption()
{
    const auto number = [](int n) { return decimalText(static_cast<std::size_t>(n)); };
    return std::u16string(kApplicationTitle) + u" Version " + number(kVersionMajor) + u"." + number(kVersionMinor) +
           u"." + number(kVersionRevision);
}

}  // namespace tinctora::app
