#pragma once

#include <QString>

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

}  // namespace tinctora
