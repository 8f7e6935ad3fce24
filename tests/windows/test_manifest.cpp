// Both programs carry a manifest, as Windows reads it when it starts them:
// the systems they are made for, drawing at each monitor's DPI, long paths.
#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include <windows.h>

namespace {

// One executable under test; name also becomes the suffix of the test names, so it must be unique
// and made of letters, digits and underscores.
struct Program {
    const char* name;
    const wchar_t* path;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Program.
// It makes messages show the name in place of raw bytes.
void PrintTo(const Program& program, std::ostream* os)
{
    *os << program.name;
}

// Each test gets its own context, which is queried by handle and never activated, so the test
// process keeps its own settings.
class Manifest : public ::testing::TestWithParam<Program> {
protected:
    void SetUp() override
    {
        // The activation context Windows makes from the executable's first
        // manifest resource, the one it uses when it starts the program.
        ACTCTXW request{};
        request.cbSize = sizeof(request);
        request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
        request.lpSource = GetParam().path;
        request.lpResourceName = CREATEPROCESS_MANIFEST_RESOURCE_ID;
        m_context = CreateActCtxW(&request);
        ASSERT_NE(m_context, INVALID_HANDLE_VALUE) << "no manifest that Windows reads, error " << GetLastError();
    }
    void TearDown() override
    {
        // TearDown also runs after a fatal failure in SetUp, when there is no context to release.
        if (m_context != INVALID_HANDLE_VALUE)
            ReleaseActCtx(m_context);
    }

    std::wstring setting(const wchar_t* space, const wchar_t* name) const
    {
        wchar_t value[64] = {};
        SIZE_T written = 0;
        // A failed query gives a text that equals no expected value, so the comparison itself
        // reports the missing setting.
        if (!QueryActCtxSettingsW(0, m_context, space, name, value, std::size(value), &written))
            return L"(not set)";
        return value;
    }

    HANDLE m_context = INVALID_HANDLE_VALUE;
};

// Cuts each character down to a char, which is exact for the ASCII values expected here.
std::string narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

constexpr const wchar_t* kSettings2005 = L"http://schemas.microsoft.com/SMI/2005/WindowsSettings";
constexpr const wchar_t* kSettings2016 = L"http://schemas.microsoft.com/SMI/2016/WindowsSettings";

TEST_P(Manifest, IsInTheExecutable)
{
    // Mapped as data only, so none of the program's code runs.
    const HMODULE module = LoadLibraryExW(GetParam().path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr) << GetLastError();
    EXPECT_NE(FindResourceW(module, CREATEPROCESS_MANIFEST_RESOURCE_ID, RT_MANIFEST), nullptr);
    FreeLibrary(module);
}

TEST_P(Manifest, DrawsAtEachMonitorsDpi)
{
    EXPECT_EQ(narrow(setting(kSettings2016, L"dpiAwareness")), "PerMonitorV2");
    EXPECT_EQ(narrow(setting(kSettings2005, L"dpiAware")), "true/pm");
}

TEST_P(Manifest, TakesLongPaths)
{
    EXPECT_EQ(narrow(setting(kSettings2016, L"longPathAware")), "true");
}

// The layout that Windows 10 1903 and later (and Wine) fill in: each element
// also carries the maxversiontested of the manifest, which MinGW-w64's
// headers do not know yet.
struct CompatibilityElement {
    GUID id;
    ACTCTX_COMPATIBILITY_ELEMENT_TYPE type;
    ULONGLONG maxVersionTested;
};
// elements is declared with one entry, but count entries follow in the buffer.
struct CompatibilityInformation {
    DWORD count;
    CompatibilityElement elements[1];
};

TEST_P(Manifest, NamesWindows10AsSupported)
{
    // Windows 10 and 11 share one identifier.
    const GUID windows10 = {0x8e0f7a12, 0xbfb3, 0x4fe8, {0xb9, 0xa5, 0x48, 0xfd, 0x50, 0xa1, 0x5a, 0x9a}};
    SIZE_T needed = 0;
    // Asks only for the size. Without a buffer the call is expected to fail, so its result isn't
    // checked, and needed is tested instead.
    QueryActCtxW(0, m_context, nullptr, CompatibilityInformationInActivationContext, nullptr, 0, &needed);
    ASSERT_GE(needed, sizeof(CompatibilityInformation)) << GetLastError();
    std::vector<unsigned char> buffer(needed);
    ASSERT_TRUE(QueryActCtxW(0, m_context, nullptr, CompatibilityInformationInActivationContext, buffer.data(),
                             buffer.size(), &needed))
        << GetLastError();
    const auto* information = reinterpret_cast<const CompatibilityInformation*>(buffer.data());
    // Guards the cast above: if Windows used elements of another size, the loop would read at
    // wrong offsets. With 32 bytes an element and the first at offset 8, one element needs 40
    // bytes and two need 72.
    ASSERT_EQ(needed, offsetof(CompatibilityInformation, elements) + information->count * sizeof(CompatibilityElement))
        << "another layout of the compatibility information";
    std::vector<GUID> systems;
    for (DWORD i = 0; i < information->count; ++i) {
        // The list can hold entries of other types, which don't name a system.
        if (information->elements[i].type == ACTCTX_COMPATIBILITY_ELEMENT_TYPE_OS)
            systems.push_back(information->elements[i].id);
    }
    ASSERT_EQ(systems.size(), 1u);
    EXPECT_TRUE(IsEqualGUID(systems.front(), windows10));
}

TEST_P(Manifest, AsksForNoOtherRights)
{
    ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION level{};
    ASSERT_TRUE(QueryActCtxW(0, m_context, nullptr, RunlevelInformationInActivationContext, &level, sizeof(level),
                             nullptr))
        << GetLastError();
    // As invoker means that the program starts with the rights of whoever starts it, with no
    // prompt for elevation.
    EXPECT_EQ(level.RunLevel, ACTCTX_RUN_LEVEL_AS_INVOKER);
    EXPECT_FALSE(level.UiAccess);
}

// Runs each of the five tests for both programs, ten in all. The path macros must be wide string
// literals.
INSTANTIATE_TEST_SUITE_P(Programs, Manifest,
                         ::testing::Values(Program{"TINCTO", TINCTORA_TINCTO_PATH},
                                           Program{"tinctora_cli", TINCTORA_CLI_PATH}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
