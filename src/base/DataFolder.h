#pragma once

#include <string>

// Where the program's data files lie: "default.ini", "locale/", "skins/", the help pages and
// "Quiravel.dat". The one place that decides it; every reader of those files asks here.

// The executable's folder when it holds "default.ini" (a build tree, where the build copies the data
// next to the programs), else "../share/quiravel" beside it (an installed copy). No trailing separator.
std::string DataFolder();

// The same rule for an executable in exeFolder.
std::string DataFolderFor(const std::string& exeFolder);

// Folder of the running executable; the working folder when the system does not tell it.
std::string ExecutableFolder();
