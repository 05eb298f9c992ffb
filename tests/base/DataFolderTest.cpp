#include "base/DataFolder.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

void Touch(const fs::path& file) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "[Lang]\n";
}

// A build tree holds the data next to the programs; an installed copy keeps the programs in bin/ and
// the data in share/quiravel/, also when bin/ holds other files.
TEST(DataFolderTest, BuildTreeOrInstalledLayout) {
    QTemporaryDir dir;
    const fs::path root = dir.path().toStdString();
    Touch(root / "build" / "default.ini");
    Touch(root / "usr" / "bin" / "quiravel-cli");
    Touch(root / "usr" / "share" / "quiravel" / "default.ini");
    fs::create_directories(root / "usr" / "bin" / "locale");

    EXPECT_EQ(DataFolderFor((root / "build").string()), (root / "build").string());
    EXPECT_EQ(DataFolderFor((root / "usr" / "bin").string()), (root / "usr" / "share" / "quiravel").string());
    EXPECT_EQ(DataFolderFor((root / "usr" / "bin/").string()),
              (root / "usr" / "share" / "quiravel").string());
    // A folder named default.ini is no data.
    fs::create_directories(root / "odd" / "bin" / "default.ini");
    EXPECT_EQ(DataFolderFor((root / "odd" / "bin").string()), (root / "odd" / "share" / "quiravel").string());
}

// The tests run from the build tree, so every reader of data files reads the build's copies.
TEST(DataFolderTest, TheBuildTreeIsTheDataFolderOfItsPrograms) {
    EXPECT_EQ(fs::canonical(DataFolder()), fs::canonical(QV_BUILD_DIR));
    EXPECT_EQ(fs::canonical(ExecutableFolder()), fs::canonical(QV_BUILD_DIR));
}

} // namespace
