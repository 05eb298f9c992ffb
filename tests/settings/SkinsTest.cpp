#include "settings/Skins.h"
#include "../catalogue/CatalogueFixtures.h"
#include "../support/Fifo.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Names(const TSkinList& list) {
    std::vector<std::string> names;
    for (const TSkin& skin : list.Skins())
        names.push_back(skin.Name);
    return names;
}

} // namespace

// The program folder and the user's folder: name order, folders named *.skn and other files left
// out, a dangling link (a file that cannot be read) skipped, the user's skin of a shipped name
// replacing the shipped one in its place.
TEST(SkinFiles, BothFoldersRegisterEachSkinOnce) {
    TTempDir program, user;
    WriteFile(program / "skins/Light.skn", "QWidget { color: black; }");
    WriteFile(program / "skins/Dark.skn", "QWidget { color: white; }");
    WriteFile(program / "skins/readme.txt", "not a skin");
    fs::create_directories(program / "skins/Folder.skn");
    fs::create_symlink(program / "skins/missing.css", program / "skins/Broken.skn");
    WriteFile(user / "skins/Dark.skn", "QWidget { color: #eeeeee; }");
    WriteFile(user / "skins/Mine.skn", "");

    TSkinList list;
    EXPECT_EQ(list.LoadSkinFiles(program.Path), 2);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Dark", "Light"}));
    EXPECT_EQ(list.LoadSkinFiles(user.Path), 2);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Dark", "Light", "Mine"}));
    ASSERT_NE(list.Find("Dark"), nullptr);
    EXPECT_EQ(ReadSkinSheet(list.Find("Dark")->Path).Sheet, "QWidget { color: #eeeeee; }");
    EXPECT_EQ(list.Find("Dark")->Path, user / "skins/Dark.skn");
    EXPECT_EQ(list.Find("Broken"), nullptr);
}

// The same folder twice, by its path, by another spelling and through a symbolic link, registers
// its skins once; a folder without "skins" and a missing folder register nothing.
TEST(SkinFiles, SameFolderIsLoadedOnce) {
    TTempDir root;
    WriteFile(root / "program/skins/Light.skn", "QWidget {}");
    fs::create_directory_symlink(root / "program", root / "link");
    fs::create_directories(root / "empty");

    TSkinList list;
    EXPECT_EQ(list.LoadSkinFiles(root / "program"), 1);
    EXPECT_EQ(list.LoadSkinFiles(root / "program"), 0);
    EXPECT_EQ(list.LoadSkinFiles(root / "program/./"), 0);
    EXPECT_EQ(list.LoadSkinFiles(root / "link"), 0);
    EXPECT_EQ(list.LoadSkinFiles(root / "empty"), 0);
    EXPECT_EQ(list.LoadSkinFiles(root / "absent"), 0);
    EXPECT_EQ(Names(list), std::vector<std::string>{"Light"});
}

// Registering opens no file: a pipe is left out and never opened, and a file too large to use is
// offered by name; only reading it tells.
TEST(SkinFiles, RegisteringOpensNoFile) {
    TTempDir program;
    WriteFile(program / "skins/Light.skn", "QWidget {}");
    TReleasedFifo pipe(program / "skins/Pipe.skn");
    WriteFile(program / "skins/Huge.skn", "");
    fs::resize_file(program / "skins/Huge.skn", 1 << 20);

    TSkinList list;
    EXPECT_EQ(list.LoadSkinFiles(program.Path), 2);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Huge", "Light"}));
    EXPECT_EQ(pipe.ReaderCount(), 0);
    list.Remove("Huge");
    EXPECT_EQ(Names(list), std::vector<std::string>{"Light"});
}

// Only a regular file up to the size limit is read, and only when every url() of its sheet names
// a regular file or a resource; nothing waits on a pipe or reads a device.
TEST(SkinFiles, OnlySmallRegularFilesWithRegularUrlsAreRead) {
    TTempDir dir;
    const std::string image = dir / "image.png";
    WriteFile(image, "png");
    TReleasedFifo pipe(dir / "pipe.skn");
    TReleasedFifo imagePipe(dir / "pipe.png");
    fs::create_symlink("/dev/zero", dir / "zero.skn");
    fs::create_directories(dir / "folder.skn");
    const std::string notRegular = "it is not a regular file";
    const auto names = [](const std::string& url) {
        return "it names \"" + url + "\", which is not a regular file";
    };
    const struct {
        const char* Name;
        std::string Content; // written unless empty
        std::string Sheet;
        std::string Error;
    } cases[] = {
        {"small.skn", "QWidget { color: red; }", "QWidget { color: red; }", ""},
        {"limit.skn", std::string(MaxSkinBytes, ' '), std::string(MaxSkinBytes, ' '), ""},
        {"over.skn", std::string(MaxSkinBytes + 1, ' '), "", "it is larger than 256 KiB"},
        {"pipe.skn", "", "", notRegular},
        {"zero.skn", "", "", notRegular},
        {"folder.skn", "", "", notRegular},
        {"missing.skn", "", "", notRegular},
        {"file-url.skn", "QWidget { background-image: url(\"" + image + "\"); }",
         "QWidget { background-image: url(\"" + image + "\"); }", ""},
        {"resource-url.skn", "QCheckBox::indicator { image: url(:/icons/check.png); }",
         "QCheckBox::indicator { image: url(:/icons/check.png); }", ""},
        {"pipe-url.skn",
         "QWidget { color: red; }\nQLabel { background-image: url(" + (dir / "pipe.png") + "); }", "",
         names(dir / "pipe.png")},
        {"device-url.skn", "QLabel { background-image: url('/dev/zero'); }", "", names("/dev/zero")},
        {"missing-url.skn", "QLabel { background-image: url(gone.png); }", "", names("gone.png")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        if (!c.Content.empty())
            WriteFile(dir / c.Name, c.Content);
        const TSkinSheet read = ReadSkinSheet(dir / c.Name);
        EXPECT_EQ(read.Sheet, c.Sheet);
        EXPECT_EQ(read.Error, c.Error);
    }
    EXPECT_EQ(pipe.ReaderCount() + imagePipe.ReaderCount(), 0);
}

TEST(SkinSheet, UrlsOutsideComments) {
    EXPECT_EQ(SheetUrls("/* url(old.png) */ QA { image: url( \"a b.png\" ); }\n"
                        "QB { image: url('c.png') } QC { border-image: url(:/d.png) 4; }"),
              (std::vector<std::string>{"a b.png", "c.png", ":/d.png"}));
}

TEST(SkinSheet, ValuesOfNamedSelectors) {
    const std::string sheet = "/* a { color: red; } */\n"
                              "QTableView, QListView { color: #e0e0e0; background-color: #1e1e1e }\n"
                              "QHeaderView::section { color: white; }\n"
                              "QTableView { selection-color: black; color: #ffffff; }\n";
    const struct {
        const char* Selector;
        const char* Property;
        std::optional<std::string> Value;
    } cases[] = {
        {"QTableView", "color", "#ffffff"},
        {"QListView", "color", "#e0e0e0"},
        {"QTableView", "background-color", "#1e1e1e"},
        {"QHeaderView::section", "color", "white"},
        {"QTableView", "selection-color", "black"},
        {"QHeaderView", "color", std::nullopt},
        {"a", "color", std::nullopt},
        {"QTableView", "border", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SheetValue(sheet, c.Selector, c.Property), c.Value) << c.Selector << " " << c.Property;
    EXPECT_EQ(SheetRules(sheet).size(), 3u);
}

// The main window's own rules never name what its other windows hold.
TEST(SkinSheet, WindowOwnRulesNameOnlyTheWindow) {
    const std::string sheet = "QWidget { color: white; background-color: black; }\n"
                              "QWidget:disabled { color: grey; }\n"
                              "QMainWindow::separator, QDialog { width: 4px; }\n"
                              "QMainWindow QLabel { color: red; }\n"
                              "QWidgetAction, QTableView { color: blue; }\n";
    EXPECT_EQ(WindowOwnRules(sheet, "QMainWindow#MainForm"),
              "QMainWindow#MainForm { color: white; background-color: black; }\n"
              "QMainWindow#MainForm:disabled { color: grey; }\n"
              "QMainWindow#MainForm::separator { width: 4px; }\n");
}
