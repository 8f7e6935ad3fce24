// A real window with unsaved changes, ended from outside: killed outright, its
// X server ended under it, or sent the signals of a session's end. Its
// recovery file outlives it and is offered by the next window. The window is
// this program run again with --child, on Qt's offscreen platform or on X in
// an Xvfb server of its own (xvfb-run).
#include "gui/app/sessionsignals.h"
#include "gui/platform/platform.h"
#include "session/recovery.h"
#include "support/scriptedplatform.h"
#include "support/testfiles.h"
#include "gui/app/form1.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/types.h>

namespace tinctora {
namespace {

using test::cp932Lines;
using test::readBytes;

using test::kHeader;
const QString kLoaded = kHeader + QStringLiteral("RES_BG = 0xF422\nRES_TEXT = 0xFFFF\n");

// The child: a window on file, its first entry given digits, then the event
// loop, as the program runs it: the session's signals end it.
int runChild(int argc, char** argv)
{
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    test::ScriptedPlatform platform;
    Form1 window(platform, arguments[2]);
    window.setRecoveryFolder(arguments[3]);
    window.setStartFile(arguments[4]);
    const SessionSignals& sessionEnd = endSessionOnSignals(application);
    window.Form_Load();
    window.ApplyItemColor(arguments[5]);
    std::printf("changed %lld %s\n", static_cast<long long>(QCoreApplication::applicationPid()),
                qgetenv("DISPLAY").constData());
    std::fflush(stdout);
    return execUntilSessionEnds(sessionEnd);
}

QString self()
{
    return QCoreApplication::applicationFilePath();
}

void makeOld(const QString& path)
{
    ASSERT_TRUE(test::setModifiedTime(path, -3600));
}

enum class Display { Offscreen, X };

// A running child window.
class Child {
public:
    Child(Display display, const QString& programFolder, const QString& recoveryFolder, const QString& file,
          const QString& digits)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), display == Display::X ? QStringLiteral("xcb")
                                                                                   : QStringLiteral("offscreen"));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const QStringList arguments{QStringLiteral("--child"), programFolder, recoveryFolder, file, digits};
        if (display == Display::X) {
            m_process.start(QStringLiteral(TINCTORA_XVFB_RUN),
                            QStringList{QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1024x768x24"),
                                        self()} +
                                arguments);
        } else {
            m_process.start(self(), arguments);
        }
    }
    ~Child()
    {
        if (m_process.state() != QProcess::NotRunning) {
            if (m_pid > 0)
                ::kill(static_cast<pid_t>(m_pid), SIGKILL);
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    // Until the change is made; false when the child ended first.
    bool waitForChange()
    {
        QByteArray line;
        while (!line.endsWith('\n')) {
            // A bound for a child that hangs, not a measure of anything.
            if (!m_process.waitForReadyRead(120000))
                return false;
            line += m_process.readAll();
        }
        const QList<QByteArray> words = line.trimmed().split(' ');
        if (words.size() < 2 || words[0] != "changed")
            return false;
        m_pid = words[1].toLongLong();
        m_display = words.size() > 2 ? QString::fromLatin1(words[2]) : QString();
        return m_pid > 0;
    }

    long long pid() const { return m_pid; }
    void signal(int number) const { ::kill(static_cast<pid_t>(m_pid), number); }

    // Ends the child's X server as a crash or a logout would.
    bool endXServer() const
    {
        const QString number = m_display.mid(1).section(u'.', 0, 0);
        QFile lock(QStringLiteral("/tmp/.X%1-lock").arg(number));
        if (number.isEmpty() || !lock.open(QIODevice::ReadOnly))
            return false;
        const long long server = lock.readAll().trimmed().toLongLong();
        return server > 0 && ::kill(static_cast<pid_t>(server), SIGTERM) == 0;
    }

    bool waitForEnd() { return m_process.waitForFinished(120000); }
    QProcess& process() { return m_process; }

private:
    QProcess m_process;
    long long m_pid = 0;
    QString m_display;
};

enum class Ending { Kill, XServerEnds, Term, Hup, Int };

struct EndingCase {
    const char* name;
    Display display;
    Ending ending;
};

class RealWindow : public ::testing::Test {
protected:
    test::ProgramFolder folder;
    QString recoveryFolder;

    void SetUp() override
    {
        folder.write(QStringLiteral("color.txt"), readBytes(test::shippedFile(QStringLiteral("color.txt"))));
        recoveryFolder = folder.file(QStringLiteral("recovery"));
    }

    QString scheme(const QString& name)
    {
        const QString path = folder.writeLines(name, kLoaded);
        makeOld(path);
        return path;
    }

    // The next start on path offers the text; taken, it is the window's.
    void expectOffered(const QString& path, const std::u16string& text)
    {
        test::ScriptedPlatform platform;
        platform.boxAnswers = {MsgResult::Yes};
        Form1 window(platform, folder.path());
        window.setRecoveryFolder(recoveryFolder);
        window.setStartFile(path);
        window.Form_Load();
        ASSERT_EQ(platform.boxes.size(), 1u);
        EXPECT_TRUE(platform.boxes[0].text.startsWith(path + QStringLiteral("\r\n\r\n")));
        EXPECT_EQ(window.documentText(), text);
        EXPECT_TRUE(window.hasUnsavedChanges());
        EXPECT_EQ(readBytes(path), cp932Lines(kLoaded));
    }
};

std::u16string withDigits(const char16_t* bg)
{
    return std::u16string(u"// 色のフォーマット0xABGR(R:赤,G:緑,B:青の16進数)\r\nRES_BG = 0xF") + bg +
           u"\r\nRES_TEXT = 0xFFFF\r\n";
}

class Endings : public RealWindow, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(Endings, KeepTheRecoveryFileForTheNextStart)
{
    const EndingCase& c = GetParam();
    if (c.display == Display::X && std::strlen(TINCTORA_XVFB_RUN) == 0)
        GTEST_SKIP() << "xvfb-run is not installed";
    const QString path = scheme(QStringLiteral("color.ini"));
    // Two servers started at once by xvfb-run -a may take one display number,
    // and the second then fails to start: the child is started again.
    std::unique_ptr<Child> started;
    for (int attempt = 0; attempt < 3 && !started; ++attempt) {
        started = std::make_unique<Child>(c.display, folder.path(), recoveryFolder, path, QStringLiteral("0F0"));
        if (!started->waitForChange() && c.display == Display::X && started->waitForEnd())
            started.reset();
    }
    ASSERT_TRUE(started && started->pid() > 0);
    Child& child = *started;
    switch (c.ending) {
    case Ending::Kill:
        child.signal(SIGKILL);
        break;
    case Ending::XServerEnds:
        ASSERT_TRUE(child.endXServer());
        break;
    case Ending::Term:
        child.signal(SIGTERM);
        break;
    case Ending::Hup:
        child.signal(SIGHUP);
        break;
    case Ending::Int:
        child.signal(SIGINT);
        break;
    }
    ASSERT_TRUE(child.waitForEnd());
    const int number = c.ending == Ending::Term ? SIGTERM : c.ending == Ending::Hup ? SIGHUP : SIGINT;
    if (c.ending != Ending::Kill && c.ending != Ending::XServerEnds) {
        // Ended by its event loop, not by the signal.
        EXPECT_EQ(child.process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.process().exitCode(), 128 + number);
    }
    EXPECT_EQ(readBytes(path), cp932Lines(kLoaded));
    EXPECT_EQ(recoveredText(recoveryFolder, path), withDigits(u"0F0"));
    expectOffered(path, withDigits(u"0F0"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Endings,
    ::testing::Values(EndingCase{"kill_offscreen", Display::Offscreen, Ending::Kill},
                      EndingCase{"kill_x", Display::X, Ending::Kill},
                      EndingCase{"x_server_ends", Display::X, Ending::XServerEnds},
                      EndingCase{"sigterm", Display::Offscreen, Ending::Term},
                      EndingCase{"sighup", Display::Offscreen, Ending::Hup},
                      EndingCase{"sigint", Display::Offscreen, Ending::Int},
                      EndingCase{"sigterm_x", Display::X, Ending::Term}),
    [](const auto& info) { return std::string(info.param.name); });

// Two windows on two files, both killed: each file gets its own text back.
TEST_F(RealWindow, TwoWindowsOnTwoFilesEachKeepTheirOwn)
{
    const QString first = scheme(QStringLiteral("color.ini"));
    const QString second = scheme(QStringLiteral("other.ini"));
    Child one(Display::Offscreen, folder.path(), recoveryFolder, first, QStringLiteral("0F0"));
    Child two(Display::Offscreen, folder.path(), recoveryFolder, second, QStringLiteral("123"));
    ASSERT_TRUE(one.waitForChange());
    ASSERT_TRUE(two.waitForChange());
    one.signal(SIGKILL);
    two.signal(SIGKILL);
    ASSERT_TRUE(one.waitForEnd());
    ASSERT_TRUE(two.waitForEnd());
    expectOffered(first, withDigits(u"0F0"));
    expectOffered(second, withDigits(u"123"));
}

}  // namespace
}  // namespace tinctora

int main(int argc, char** argv)
{
    if (argc > 5 && std::strcmp(argv[1], "--child") == 0)
        return tinctora::runChild(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
