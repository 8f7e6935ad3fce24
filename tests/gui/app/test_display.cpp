// Without a display the program says so and how to start it under Xvfb, and
// exits with 1, instead of Qt's abort.
#include "gui/app/display.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tinctora {
namespace {

struct EnvironmentCase {
    const char* what;
    DisplayEnvironment environment;
    bool lacks;
};

void PrintTo(const EnvironmentCase& c, std::ostream* out)
{
    *out << c.what;
}

class LacksDisplay : public ::testing::TestWithParam<EnvironmentCase> {};

TEST_P(LacksDisplay, OnlyWhenQtWouldTryNothingButADisplayThatIsNotNamed)
{
    EXPECT_EQ(lacksDisplay(GetParam().environment), GetParam().lacks);
}

const QString x = QStringLiteral(":0");
const QString w = QStringLiteral("wayland-0");
INSTANTIATE_TEST_SUITE_P(
    , LacksDisplay,
    ::testing::Values(EnvironmentCase{"nothing named", {}, true},
                      EnvironmentCase{"an X display", {{}, {}, x, {}, {}}, false},
                      EnvironmentCase{"a Wayland display", {{}, {}, {}, w, {}}, false},
                      // Qt's Wayland platform has a socket of its own by default.
                      EnvironmentCase{"a Wayland session", {{}, {}, {}, {}, QStringLiteral("wayland")}, false},
                      EnvironmentCase{"X11 asked for, none named", {{}, QStringLiteral("xcb"), {}, w, {}}, true},
                      EnvironmentCase{"X11 with options", {{}, QStringLiteral("xcb:nograb"), {}, {}, {}}, true},
                      EnvironmentCase{"X11 asked for and named", {{}, QStringLiteral("xcb"), x, {}, {}}, false},
                      EnvironmentCase{"offscreen", {{}, QStringLiteral("offscreen"), {}, {}, {}}, false},
                      EnvironmentCase{"X11, then offscreen", {{}, QStringLiteral("xcb;offscreen"), {}, {}, {}}, false},
                      EnvironmentCase{"Wayland asked for", {{}, QStringLiteral("wayland"), {}, {}, {}}, false},
                      // The command line's option goes before the variable.
                      EnvironmentCase{"-platform offscreen", {QStringLiteral("offscreen"), QStringLiteral("xcb"), {}, {}, {}}, false},
                      EnvironmentCase{"-platform xcb", {QStringLiteral("xcb"), QStringLiteral("offscreen"), {}, {}, {}}, true}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

#if !defined(Q_OS_WIN) && !defined(Q_OS_MACOS)
struct RunCase {
    const char* what;
    QString display;  // "" for none
};

class ProgramWithoutDisplay : public ::testing::TestWithParam<RunCase> {};

// The real program, started as a user would: none named, and one named that
// no server answers (Qt's platform fails then, after its own warning).
TEST_P(ProgramWithoutDisplay, SaysSoInJapaneseAndEnglishAndExitsWithOne)
{
    QTemporaryDir folder;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
        environment.remove(QString::fromLatin1(name));
    if (!GetParam().display.isEmpty())
        environment.insert(QStringLiteral("DISPLAY"), GetParam().display);
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(folder.path());
    program.start(QStringLiteral(TINCTORA_PROGRAM_PATH), {});
    ASSERT_TRUE(program.waitForFinished(60000));
    const QString errors = QString::fromUtf8(program.readAllStandardError());
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << errors.toStdString();
    EXPECT_EQ(program.exitCode(), 1) << errors.toStdString();
    EXPECT_TRUE(errors.contains(noDisplayMessage(QStringLiteral(TINCTORA_PROGRAM_PATH)))) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("ディスプレイが見つかりません")));
    EXPECT_TRUE(errors.contains(QStringLiteral("xvfb-run -a ")));
    EXPECT_FALSE(errors.contains(QStringLiteral("Reinstalling"))) << errors.toStdString();
    EXPECT_TRUE(program.readAllStandardOutput().isEmpty());
}

// A display number that no server of this machine has.
INSTANTIATE_TEST_SUITE_P(, ProgramWithoutDisplay,
                         ::testing::Values(RunCase{"NoneNamed", {}}, RunCase{"NoServer", QStringLiteral(":7391")}),
                         [](const auto& info) { return std::string(info.param.what); });
#endif

}  // namespace
}  // namespace tinctora
