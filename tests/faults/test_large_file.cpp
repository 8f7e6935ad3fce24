// A color.ini of 50 MB: a real one is a few kilobytes, but a file below the
// size limit loads like any other.
#include "faultfixture.h"

#include "files/textfile.h"
#include "gui/platform/platform.h"

#include <gtest/gtest.h>

namespace tinctora {
namespace {

class LargeFile : public test::FaultFlow {};

TEST_F(LargeFile, FiftyMegabyteColorIniLoads)
{
    const QString path = folder.file(QStringLiteral("big.ini"));
    QByteArray bytes = test::cp932Lines(test::kHeader);
    const QByteArray line("RES_BG = 0xF123\r\n");
    const qsizetype items = (50 * 1024 * 1024 - bytes.size()) / line.size();
    const qsizetype documentSize = bytes.size() + items * line.size();
    bytes.reserve(documentSize);
    for (qsizetype i = 0; i < items; ++i)
        bytes += line;
    test::writeBytes(path, bytes);
    bytes = QByteArray();
    start();

    platform.openAnswers = {path};
    form->MENU_FILE_FILE_Click(0);

    ASSERT_EQ(form->documentPath(), path);
    EXPECT_TRUE(platform.boxes.empty());
    EXPECT_EQ(form->itemEntries().size(), items);
    // The header (its line end made CR LF), then every item line as it stands.
    EXPECT_EQ(form->documentText().size(), static_cast<std::size_t>(test::kHeader.size() + 1 + items * line.size()));
    EXPECT_EQ(form->windowTitle(), path + QStringLiteral(" - ") + test::kBase);
    EXPECT_FALSE(platform.busy);
}

}  // namespace
}  // namespace tinctora
