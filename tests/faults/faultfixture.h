#pragma once

// What the fault tests need beyond a started window: ways to make a file or a
// folder unwritable that hold for root too (CI runs as root, where file modes
// stop nothing), a small file system of our own that can be filled or made
// read-only, and the checks every fault ends with.

#include "gui/app/form1.h"
#include "support/scriptedplatform.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tinctora::test {

inline const QString kBase = QStringLiteral("Tinctora Version 0.2.0");

bool runningAsRoot();

// A path in a folder, with native separators.
inline QString inFolder(const QString& folder, const QString& name)
{
    return QDir::toNativeSeparators(folder + QLatin1Char('/') + name);
}

// A tmpfs of the given size mounted on an empty folder for the life of the
// object (root only; mounted() says whether it worked and why not).
class ScratchMount {
public:
    ScratchMount(const QString& folder, const char* size);
    ~ScratchMount();
    ScratchMount(const ScratchMount&) = delete;
    ScratchMount& operator=(const ScratchMount&) = delete;

    bool mounted() const { return m_mounted; }
    const std::string& failure() const { return m_failure; }
    // Remounts read-only: nothing below the folder can be created, changed or renamed.
    bool makeReadOnly();
    // Fills every free block with one file, so that the next write finds no space.
    bool fill(const QString& fillerName);

private:
    QString m_folder;
    bool m_mounted = false;
    std::string m_failure;
};

#ifdef Q_OS_WIN
class NoNewFiles;
#endif

// The immutable attribute on a file or folder for the life of the object: for
// root too, an immutable file cannot be written or replaced, and nothing can
// be created in or renamed into an immutable folder. On Windows, a file gets
// the read-only attribute and a folder permissions that refuse new files.
class ImmutableAttribute {
public:
    explicit ImmutableAttribute(const QString& path);
    ~ImmutableAttribute();
    ImmutableAttribute(const ImmutableAttribute&) = delete;
    ImmutableAttribute& operator=(const ImmutableAttribute&) = delete;

    bool isSet() const { return m_set; }
    const std::string& failure() const { return m_failure; }

private:
    std::string m_path;
    bool m_set = false;
    std::string m_failure;
#ifdef Q_OS_WIN
    std::unique_ptr<NoNewFiles> m_folderLock;
    unsigned long m_oldAttributes = 0;  // a file's, to be given back
#endif
};

// Read-only permissions for the life of the object; they stop every user but root.
class ReadOnlyMode {
public:
    explicit ReadOnlyMode(const QString& path);
    ~ReadOnlyMode();
    ReadOnlyMode(const ReadOnlyMode&) = delete;
    ReadOnlyMode& operator=(const ReadOnlyMode&) = delete;

    bool isSet() const { return m_set; }

private:
    QString m_path;
    QFileDevice::Permissions m_old;
    bool m_set = false;
};

// Names and bytes of every file below a folder, to show that a failed command
// left all of them as they were and no temporary file behind.
using FolderSnapshot = std::vector<std::pair<QString, QByteArray>>;
FolderSnapshot snapshot(const QString& folder);

// A Form1 started in a temporary program folder with the shipped catalogue and
// no color.ini (the open dialog of start-up is cancelled); the records are
// cleared once it has started.
class FaultFlow : public ::testing::Test {
protected:
    void start();
    // The open command on path: whether it loaded without a box. The records
    // are cleared afterwards.
    bool open(const QString& path);
    QString shownText() const;

    // The last box is a warning that begins with the path and then head, with
    // the system's reason after it; no "保存しました。" box anywhere.
    void expectWarningLast(const QString& path, const QString& head) const;

    ProgramFolder folder;
    ScriptedPlatform platform;
    std::unique_ptr<Form1> form;
};

inline const QString kWriteFailed = QStringLiteral("ファイルに書き込めませんでした。\r\n理由: ");
inline const QString kReadFailed = QStringLiteral("ファイルを読み込めませんでした。\r\n理由: ");

}  // namespace tinctora::test
