// tinctora-cli run in this process, where a test can stand between the steps
// of a command as no separate process lets it.
#include "cli/clirun.h"
#include "support/testfiles.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace tinctora {
namespace {

const QString kHeader = QStringLiteral("// 色のフォーマット0xABGR(R:赤,G:緑,B:青の16進数)\n");

// Loses the first write it is given and takes the later ones, as a disk does
// that is full for a moment.
class LosesTheFirstWrite : public QIODevice {
public:
    LosesTheFirstWrite() { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    QByteArray kept;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        if (!m_lostOne) {
            m_lostOne = true;
            return -1;
        }
        kept.append(data, size);
        return size;
    }

private:
    bool m_lostOne = false;
};

TEST(CliStandardOutput, ALineLostOnTheWayIsAFailureThoughLaterOnesArrive)
{
    test::ProgramFolder dir;
    const QString a = dir.writeLines(QStringLiteral("a.ini"), kHeader);
    const QString b = dir.writeLines(QStringLiteral("b.ini"), kHeader);
    LosesTheFirstWrite out;
    QBuffer err;
    err.open(QIODevice::WriteOnly);

    const int code = cli::runCli({QStringLiteral("check"), a, b}, out, err);

    EXPECT_EQ(code, cli::kExitRefused);
    EXPECT_EQ(QString::fromUtf8(out.kept).toStdString(), (b + QStringLiteral(": OK\n")).toStdString());
    EXPECT_EQ(QString::fromUtf8(err.data()).toStdString(),
              QStringLiteral("標準出力に書き出せませんでした。\n理由: 出力先が書き込みを受け付けませんでした。\n").toStdString());
}

}  // namespace
}  // namespace tinctora
