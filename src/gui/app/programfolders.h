#pragma once

#include <QString>
#include <QStringList>

namespace tinctora {

// Where the program's files are. A program folder (the build folder, an
// unpacked archive, the Windows layout) holds everything beside the
// executable; an installed program reads its data from the shared data folder
// and keeps the user's files in the user's own data folder.
struct ProgramFolders {
    QString dataFolder;  // color.txt, ReadMe.txt and the sample color.ini; read only
    QString userFolder;  // color.ini, the settings file and preview.html; the dialogs start here
    bool portable = true;
};

// color.txt beside the executable makes its folder the program folder (and
// so does an installed layout whose data folder is the executable's own);
// otherwise the program is installed, its data in installedDataFolder
// (relative to the executable's folder) and the user's files in
// userDataFolder.
ProgramFolders findProgramFolders(const QString& executableFolder, const QString& installedDataFolder,
                                  const QString& userDataFolder);

// An installed program's first start: creates the user's folder and copies
// the sample scheme there when it holds no color.ini. A color.ini that is
// there, even an empty or broken one, is the user's and is never replaced.
void placeSampleScheme(const ProgramFolders& folders);

// The file named on the command line (arguments as Qt leaves them once it has
// taken its own options, the program first), absolute and in the system's
// separators: the first argument that is no option, or the one after "--".
// Empty when there is none. On Windows a file dropped on the program comes as
// that argument too.
QString startFileArgument(const QStringList& arguments);

}  // namespace tinctora
