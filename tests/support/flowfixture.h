#pragma once

#include "gui/app/form1.h"
#include "support/scriptedplatform.h"
#include "support/testfiles.h"

#include <QDir>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

#include <memory>

namespace tinctora::test {

inline const QString kBase = QStringLiteral("Tinctora Version 0.2.0");
inline const QString kSep = QDir::separator();

// A started Form1 in a temporary program folder with the shipped catalogue.
class FormFlow : public ::testing::Test {
protected:
    ProgramFolder folder;
    ScriptedPlatform platform;
    std::unique_ptr<Form1> form;
    // Where the window keeps the texts of unsaved changes; empty keeps none.
    QString recoveryFolder;

    QString appDir() const { return folder.path() + kSep; }

    // Starts with this color.ini beside the program, or with none (the open
    // dialog of start-up is then cancelled). The records start empty.
    void start(const QString& colorIni)
    {
        folder.write(QStringLiteral("color.txt"), readBytes(shippedFile(QStringLiteral("color.txt"))));
        if (colorIni.isNull())
            platform.openAnswers.push_back(QString());
        else
            folder.writeLines(QStringLiteral("color.ini"), colorIni);
        form = std::make_unique<Form1>(platform, folder.path());
        if (!recoveryFolder.isEmpty())
            form->setRecoveryFolder(recoveryFolder);
        form->Form_Load();
        platform.boxes.clear();
        platform.dialogs.clear();
        platform.log.clear();
    }

    QString makeFolder(const QString& name) const
    {
        EXPECT_TRUE(QDir(folder.path()).mkpath(name));
        return folder.file(name) + kSep;
    }
};

// chattr +i on a file for the life of the object: as root, file modes do not
// stop a write, but the immutable flag does (and forbids a rename over it).
class ImmutableFile {
public:
    explicit ImmutableFile(QString path) : m_path(std::move(path))
    {
        m_set = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), m_path}) == 0;
    }
    ~ImmutableFile()
    {
        if (m_set)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), m_path});
    }
    ImmutableFile(const ImmutableFile&) = delete;
    ImmutableFile& operator=(const ImmutableFile&) = delete;
    bool isSet() const { return m_set; }

private:
    QString m_path;
    bool m_set = false;
};

}  // namespace tinctora::test
