#include "../support/Fifo.h"
#include "MainFormTestSupport.h"
#include "app/AboutBox.h"
#include "app/CannotOpenDlg.h"
#include "app/ErrorForm.h"
#include "app/ExceptionDlg.h"
#include "app/ExportDlg.h"
#include "app/InfoForm.h"
#include "app/NewDBForm.h"
#include "app/ReadableColors.h"
#include "app/ScanDoneWnd.h"
#include "app/ScanForm.h"
#include "app/SettingsForm.h"
#include "app/SkinLayer.h"
#include "app/SkinSection.h"
#include "app/UpdateForm.h"
#include "app/ZipDlg.h"
#include "app/ZipExistsDlg.h"
#include "app/browse/GridDelegates.h"
#include "app/browse/SQLForm.h"
#include "app/browse/SongsGrid.h"
#include "app/print/PageSetupDlg.h"
#include "settings/LayoutStore.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

QColor SheetColour(const std::string& sheet, const char* selector, const char* property) {
    const std::optional<std::string> value = SheetValue(sheet, selector, property);
    EXPECT_TRUE(value) << selector << " " << property;
    return value ? QColor(QString::fromStdString(*value)) : QColor();
}

// The shipped skins and the built-in plain look, by name.
std::vector<std::pair<std::string, std::string>> DesignedSkins() {
    std::vector<std::pair<std::string, std::string>> skins;
    for (const auto& entry : std::filesystem::directory_iterator(QV_SOURCE_DIR "/data/skins"))
        skins.emplace_back(entry.path().stem().string(), ReadAll(entry.path()));
    TSkinLayer layer(nullptr);
    layer.SetActiveSkin(TSkinLayer::PlainSkin);
    skins.emplace_back(TSkinLayer::PlainSkin, layer.Sheet().toStdString());
    return skins;
}

} // namespace

// Every designed skin: body text of the lists readable on both row colours, selected text on the
// selection, headings on their background (WCAG AA, 4.5:1); and the list as drawn under the skin
// takes those colours, with the "<untitled>" placeholder set apart from the text and still visible.
TEST(SkinContrast, ListRulesAreReadable) {
    const auto skins = DesignedSkins();
    ASSERT_GE(skins.size(), 4u);
    for (const auto& [name, sheet] : skins) {
        SCOPED_TRACE(name);
        const QColor text = SheetColour(sheet, "QTableView", "color");
        const QColor base = SheetColour(sheet, "QTableView", "background-color");
        const QColor alternate = SheetColour(sheet, "QTableView", "alternate-background-color");
        const std::pair<QColor, QColor> pairs[] = {
            {text, base},
            {text, alternate},
            {SheetColour(sheet, "QTableView", "selection-color"),
             SheetColour(sheet, "QTableView", "selection-background-color")},
            {SheetColour(sheet, "QHeaderView::section", "color"),
             SheetColour(sheet, "QHeaderView::section", "background-color")},
        };
        for (const auto& [fore, back] : pairs)
            EXPECT_GE(ContrastRatio(fore, back), ReadableContrast)
                << qPrintable(fore.name()) << " on " << qPrintable(back.name());

        TSongsGridView grid;
        QStandardItemModel model(2, 1);
        model.setHorizontalHeaderLabels({"title"});
        model.setData(model.index(1, 0), "Song");
        grid.setModel(&model);
        grid.setStyleSheet(QString::fromStdString(sheet));
        grid.ensurePolished();
        QStyleOptionViewItem option;
        option.widget = &grid;
        option.palette = grid.palette();
        const auto empty = grid.CellDelegate()->Look(option, model.index(0, 0));
        const auto song = grid.CellDelegate()->Look(option, model.index(1, 0));
        EXPECT_EQ(song.Text, text);
        EXPECT_EQ(empty.Background, base);
        EXPECT_EQ(song.Background, alternate);
        EXPECT_FALSE(empty.Placeholder.isEmpty());
        for (const QColor& back : {base, alternate})
            EXPECT_GE(ContrastRatio(empty.Text, back), 3.0) << qPrintable(back.name());
        EXPECT_GE(ContrastRatio(empty.Text, text), 1.5);
    }
}

// The New Database window's row numbers keep their own light column under every skin, and their
// digits stay readable on it: the strongest contrast drawn in the first number's cell.
TEST(SkinContrast, FolderRowNumbersAreReadable) {
    for (const auto& [name, sheet] : DesignedSkins()) {
        SCOPED_TRACE(name);
        TNewDBForm form;
        form.setStyleSheet(QString::fromStdString(sheet));
        form.ensurePolished();
        QHeaderView* numbers = Child<QTableWidget>(form, "DirsGrid")->verticalHeader();
        const QImage cell = numbers->grab(QRect(0, 0, numbers->width(), numbers->sectionSize(0))).toImage();
        const QColor back = cell.pixelColor(1, 1);
        double strongest = 1;
        for (int y = 0; y < cell.height(); ++y)
            for (int x = 0; x < cell.width(); ++x)
                strongest = std::max(strongest, ContrastRatio(cell.pixelColor(x, y), back));
        EXPECT_GE(strongest, ReadableContrast) << qPrintable(back.name());
    }
}

namespace {

// The strongest contrast to background in the part of widget's picture.
double StrongestContrast(QWidget& widget, const QRect& part, const QColor& background) {
    const QImage image = widget.grab(part).toImage();
    double strongest = 1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            strongest = std::max(strongest, ContrastRatio(image.pixelColor(x, y), background));
    return strongest;
}

// The colour at the end of a border declaration such as "1px solid #808080".
QColor BorderColour(const std::string& sheet, const char* selector) {
    const std::optional<std::string> border = SheetValue(sheet, selector, "border");
    EXPECT_TRUE(border) << selector;
    return border ? QColor(QString::fromStdString(border->substr(border->rfind(' ') + 1))) : QColor();
}

} // namespace

// Every designed skin: the frames of check boxes and radio buttons stand out from the window (3:1),
// drawn so in the windows that hold them, ticked or not; a spin box's arrows stand out from their
// buttons; links are readable on the window (4.5:1), in the About box and the error report too.
TEST(SkinContrast, IndicatorsAndLinksStandOut) {
    for (const auto& [name, sheet] : DesignedSkins()) {
        SCOPED_TRACE(name);
        const QColor window = SheetColour(sheet, "QWidget", "background-color");
        for (const char* indicator : {"QCheckBox::indicator", "QRadioButton::indicator"})
            EXPECT_GE(ContrastRatio(BorderColour(sheet, indicator), window), 3.0) << indicator;
        const QColor link = SheetColour(sheet, "QLabel[link=\"true\"]", "color");
        EXPECT_GE(ContrastRatio(link, window), ReadableContrast) << qPrintable(link.name());

        TNewDBForm newDb;
        TZipExistsDlg zip;
        for (QWidget* form : std::initializer_list<QWidget*>{&newDb, &zip}) {
            form->setStyleSheet(QString::fromStdString(sheet));
            form->ensurePolished();
            const auto boxes = form->findChildren<QAbstractButton*>();
            for (QAbstractButton* box : boxes) {
                if (!qobject_cast<QCheckBox*>(box) && !qobject_cast<QRadioButton*>(box))
                    continue;
                SCOPED_TRACE(box->objectName().toStdString());
                box->ensurePolished();
                const int side = box->style()->pixelMetric(qobject_cast<QCheckBox*>(box)
                                                               ? QStyle::PM_IndicatorWidth
                                                               : QStyle::PM_ExclusiveIndicatorWidth,
                                                           nullptr, box);
                const QRect indicator(0, 0, side, box->sizeHint().height());
                for (const bool checked : {false, true}) {
                    box->setChecked(checked);
                    EXPECT_GE(StrongestContrast(*box, indicator, window), 3.0) << checked;
                }
            }
        }

        // The spin box's arrows stand out from their buttons.
        QWidget holder;
        holder.setStyleSheet(QString::fromStdString(sheet));
        QSpinBox spin(&holder);
        spin.resize(120, spin.sizeHint().height());
        const QColor button = SheetColour(sheet, "QSpinBox::up-button", "background-color");
        for (const bool enabled : {true, false}) {
            spin.setEnabled(enabled);
            spin.setValue(enabled ? 50 : 0);
            EXPECT_GE(StrongestContrast(spin, QRect(spin.width() - 12, 2, 10, spin.height() - 4), button),
                      enabled ? 3.0 : 1.5)
                << enabled;
        }

        TSkinLayer layer(nullptr);
        layer.LoadSkinFiles(QV_SOURCE_DIR "/data");
        layer.SetActiveSkin(QString::fromStdString(name));
        layer.ApplySkinScope(SkinSkinned);
        ASSERT_EQ(layer.Sheet().toStdString(), sheet);
        TAboutBox about;
        TExceptionDlg report;
        const std::pair<QWidget*, const char*> links[] = {{&about, "LHomePage"}, {&report, "LSupportLink"}};
        for (const auto& [form, label] : links) {
            form->ensurePolished();
            QLabel* link = Child<QLabel>(*form, label);
            EXPECT_GE(StrongestContrast(*link, link->rect(), window), ReadableContrast) << label;
        }
    }
}

namespace {

// The home folder, and with it the user's data folder of the window tests, moved to path for the
// object's life, so that skins written there reach no test running beside.
class TOwnHome {
public:
    explicit TOwnHome(const std::string& path) { qputenv("HOME", QByteArray::fromStdString(path)); }
    ~TOwnHome() { qputenv("HOME", Saved); }
    TOwnHome(const TOwnHome&) = delete;
    TOwnHome& operator=(const TOwnHome&) = delete;

private:
    QByteArray Saved = qgetenv("HOME");
};

constexpr const char* SkinConfig = "[Compat]\nLayoutVer=1\n[ExtraOptions]\nSkin=Dark\n";

class SkinWindowsTest : public TMainFormFixture {
protected:
    void SetUp() override {
        TMainFormFixture::SetUp();
        Db = Dir / "tabs.db3";
        MakeCatalogue(Db, 3, "3", "INSERT INTO tablatures(title) VALUES ('T1');");
        Hooks.RunModal = [](QDialog&) { return int(QDialog::Rejected); };
    }
    std::unique_ptr<TMainForm> Start(bool skinAll, const std::string& layout = SkinConfig) {
        auto form = Show(Config(Db) + "SkinAll=" + (skinAll ? "1" : "0") + "\n" + layout);
        form->WaitForQueryThreads();
        RunUntilIdle();
        return form;
    }
    static QStringList SkinMenu(const TMainForm& form) {
        QStringList items;
        for (const QAction* item : Child<QActionGroup>(form, "SkinGroupItem")->actions())
            items << item->data().toString() + (item->isChecked() ? "*" : "");
        return items;
    }

    std::string Db;
};

} // namespace

// With SkinAll false the windows of the scope keep the platform style, with true they carry the
// skin; the main window is skinned either way; the Errors window's top panel stays plain; the
// progress windows change on their Cancel buttons only; Print Preview and the scan notice never
// change. Windows made before and after a change of scope both follow it.
TEST_F(SkinWindowsTest, ScopeReachesTheWindowsOfItsTable) {
    struct TWindow {
        const char* Name;
        std::function<QWidget*(TMainForm&)> Make;
        enum { Scope, CancelOnly, Never } Kind;
    };
    TGridPropertyStore store(ConfigPath);
    const std::vector<TWindow> windows = {
        {"NewDBForm", [](TMainForm& f) { return new TNewDBForm(&f); }, TWindow::Scope},
        {"UpdateForm", [](TMainForm& f) { return new TUpdateForm(&f); }, TWindow::Scope},
        {"ScanForm", [](TMainForm& f) { return new TScanForm(&f); }, TWindow::Scope},
        {"SQLForm", [&](TMainForm& f) { return new TSQLForm(&store, &f); }, TWindow::Scope},
        {"SettingsForm",
         [](TMainForm& f) {
             f.OpenSettings();
             return static_cast<QWidget*>(f.SettingsForm());
         },
         TWindow::Scope},
        {"AboutBox", [](TMainForm& f) { return new TAboutBox(&f); }, TWindow::Scope},
        {"CannotOpenDlg", [](TMainForm& f) { return new TCannotOpenDlg(&f); }, TWindow::Scope},
        {"ZipExistsDlg", [](TMainForm& f) { return new TZipExistsDlg(&f); }, TWindow::Scope},
        {"PageSetupDlg", [](TMainForm& f) { return new TPageSetupDlg([] {}, &f); }, TWindow::Scope},
        {"InfoForm", [](TMainForm& f) { return new TInfoForm(&f); }, TWindow::Scope},
        {"ExceptionDlg", [](TMainForm& f) { return new TExceptionDlg(&f); }, TWindow::Scope},
        {"ErrorForm", [](TMainForm& f) { return new TErrorForm(&f); }, TWindow::Scope},
        {"ZipDlg", [](TMainForm& f) { return new TZipDlg(&f); }, TWindow::CancelOnly},
        {"ExportDlg", [](TMainForm& f) { return new TExportDlg(&f); }, TWindow::CancelOnly},
        {"ScanDoneWnd", [](TMainForm& f) { return new TScanDoneWnd(&f); }, TWindow::Never},
        // The print preview is told apart by its name alone.
        {"PreviewForm",
         [](TMainForm& f) {
             auto* preview = new QDialog(&f);
             preview->setObjectName("PreviewForm");
             return preview;
         },
         TWindow::Never},
    };
    for (const bool skinAll : {false, true}) {
        SCOPED_TRACE(skinAll ? "SkinAll" : "main window only");
        auto form = Start(skinAll);
        TSkinLayer* skins = form->SkinLayer();
        ASSERT_EQ(skins->ActiveSkin(), "Dark");
        const QString sheet = skins->Sheet();
        ASSERT_FALSE(sheet.isEmpty());
        std::vector<QWidget*> made;
        const auto check = [&](bool all) {
            EXPECT_TRUE(skins->CarriesSkin(form->findChild<QWidget*>("SongsGrid")));
            EXPECT_TRUE(skins->CarriesSkin(form->findChild<QWidget*>("MainToolbar")));
            for (size_t i = 0; i < windows.size(); ++i) {
                const TWindow& w = windows[i];
                QWidget* window = made[i];
                ASSERT_EQ(window->objectName(), w.Name);
                const bool skinned = w.Kind == TWindow::Scope && all;
                // The error report carries the skin on all but its OK button.
                QWidget* carrier =
                    window->objectName() == "ExceptionDlg"
                        ? window->findChild<QWidget*>("ReportPanel", Qt::FindDirectChildrenOnly)
                        : window;
                ASSERT_NE(carrier, nullptr) << w.Name;
                EXPECT_EQ(carrier->styleSheet() == sheet, skinned) << w.Name;
                EXPECT_EQ(skins->CarriesSkin(carrier), skinned) << w.Name;
                if (w.Kind == TWindow::CancelOnly) {
                    EXPECT_EQ(Child<QWidget>(*window, "BtnCancel")->styleSheet() == sheet, all) << w.Name;
                }
            }
            // The white band keeps its own look, and its picture's background is white too.
            auto* top = Child<QWidget>(*made[11], "TopPanel");
            EXPECT_FALSE(skins->CarriesSkin(top) && top->styleSheet() == sheet);
            made[11]->resize(432, 315);
            made[11]->ensurePolished();
            const QImage band = top->grab().toImage();
            for (const QPoint at : {QPoint(1, 1), QPoint(band.width() - 2, band.height() - 2)})
                EXPECT_EQ(band.pixelColor(at), QColor(Qt::white));
            for (const QLabel* label : top->findChildren<QLabel*>())
                EXPECT_EQ(band.pixelColor(label->geometry().topLeft() + QPoint(1, 1)), QColor(Qt::white))
                    << qPrintable(label->objectName());
        };
        for (const TWindow& w : windows) {
            made.push_back(w.Make(*form));
            made.back()->ensurePolished();
        }
        check(skinAll);
        form->ApplySkinScope(skinAll ? SkinSystem : SkinSkinned);
        check(!skinAll);
        for (QWidget* window : made)
            if (window != form->SettingsForm())
                delete window;
        form->SettingsForm()->reject();
    }
}

// The error report under "Skin on all windows": its report panel takes the skin, its OK button is
// drawn exactly as without any skin.
TEST_F(SkinWindowsTest, ErrorReportKeepsItsOKButtonInThePlatformLook) {
    auto form = Start(false);
    TExceptionDlg report(form.get());
    report.SetFailure("Disk full", "std::runtime_error", "TMainForm");
    report.ensurePolished();
    auto* ok = Child<QPushButton>(report, "BtnOK");
    const QImage plain = ok->grab().toImage();
    form->ApplySkinScope(SkinSkinned);
    EXPECT_TRUE(form->SkinLayer()->CarriesSkin(Child<QWidget>(report, "ErrorInfoMemo")));
    EXPECT_FALSE(form->SkinLayer()->CarriesSkin(ok));
    EXPECT_EQ(ok->grab().toImage(), plain);
}

// The skin chosen in the menu applies at once, is written to config.ini and comes back at the next
// start; the heading colour of the tablature list follows each change. A name no folder has gives
// the platform's style.
TEST_F(SkinWindowsTest, ActiveSkinIsSavedAndRestored) {
    {
        auto form = Start(false, "");
        EXPECT_EQ(SkinMenu(*form), QStringList({"Plain", "System*", "Dark", "High contrast", "Light"}));
        auto* submenu = Child<QMenu>(*form, "SkinSubmenu");
        auto* view = Child<QMenu>(*form, "ViewMenu");
        EXPECT_TRUE(view->actions().contains(submenu->menuAction()));
        const QColor before = form->findChild<TSongsGridView*>("SongsGrid")
                                  ->horizontalHeader()
                                  ->palette()
                                  .color(QPalette::ButtonText);
        Child<QAction>(*form, "Skin_Dark")->trigger();
        EXPECT_EQ(SkinMenu(*form), QStringList({"Plain", "System", "Dark*", "High contrast", "Light"}));
        auto* header = form->findChild<TSongsGridView*>("SongsGrid")->horizontalHeader();
        EXPECT_EQ(header->palette().color(QPalette::ButtonText), QColor("#f2f2f2"));
        EXPECT_TRUE(form->SkinLayer()->CarriesSkin(header));
        Child<QAction>(*form, "Skin_System")->trigger();
        EXPECT_EQ(header->palette().color(QPalette::ButtonText), before);
        EXPECT_FALSE(form->SkinLayer()->CarriesSkin(header));
        Child<QAction>(*form, "Skin_High contrast")->trigger();
    }
    EXPECT_EQ(ReadToolbarLayout(TIniFile(ConfigPath)).Skin, "High contrast");
    {
        auto form = Show();
        EXPECT_EQ(form->SkinLayer()->ActiveSkin(), "High contrast");
        EXPECT_EQ(SkinMenu(*form).filter("*"), QStringList{"High contrast*"});
        EXPECT_EQ(form->findChild<TSongsGridView*>("SongsGrid")
                      ->horizontalHeader()
                      ->palette()
                      .color(QPalette::ButtonText),
                  QColor("#ffff00"));
    }
    {
        auto form = Start(false, "[Compat]\nLayoutVer=1\n[ExtraOptions]\nSkin=Gone\n");
        EXPECT_EQ(form->SkinLayer()->ActiveSkin(), "System");
        EXPECT_FALSE(form->SkinLayer()->CarriesSkin(form->findChild<QWidget*>("SongsGrid")));
    }
}

// A skin file in the user's folder is offered beside the shipped ones; one of a shipped name
// replaces it.
TEST_F(SkinWindowsTest, UserSkinsJoinTheShippedOnes) {
    const TOwnHome home(Dir.Path);
    const std::filesystem::path folder = std::filesystem::path(LocalDataFolder()) / "skins";
    WriteFile((folder / "Mine.skn").string(), "QTableView { color: #101010; }");
    WriteFile((folder / "Dark.skn").string(), "QHeaderView::section { color: #abcdef; }");
    auto form = Start(false);
    EXPECT_EQ(SkinMenu(*form), QStringList({"Plain", "System", "Dark*", "High contrast", "Light", "Mine"}));
    EXPECT_EQ(form->SkinLayer()->HeadingTextColor(), QColor("#abcdef"));
}

// Skin files that cannot be used never hold up the start: a pipe beside the skins is not offered;
// a saved active skin that is too large, or whose url() names a pipe, is dropped with a message,
// the window starts in the platform's style, and the next start no longer names it.
TEST_F(SkinWindowsTest, UnusableSkinFilesAreDroppedWithAMessage) {
    const TOwnHome home(Dir.Path);
    const std::filesystem::path folder = std::filesystem::path(LocalDataFolder()) / "skins";
    ASSERT_EQ(folder.string().rfind(Dir.Path, 0), 0u) << folder;
    std::filesystem::create_directories(folder);
    TReleasedFifo pipe((folder / "Pipe.skn").string());
    TReleasedFifo image((folder / "image.png").string());
    WriteFile((folder / "Huge.skn").string(), "");
    std::filesystem::resize_file(folder / "Huge.skn", 5 << 20);
    WriteFile((folder / "Linked.skn").string(),
              "QWidget { background-image: url(" + (folder / "image.png").string() + "); }");
    QStringList messages;
    Hooks.RunModal = [&](QDialog& dialog) {
        if (dialog.objectName() == "SkinErrorBox")
            messages << static_cast<QMessageBox&>(dialog).text();
        return int(QDialog::Rejected);
    };
    const struct {
        const char* Skin;
        const char* Kept;
        const char* Reason;
    } cases[] = {
        {"Huge", "Linked", "it is larger than 256 KiB"},
        {"Linked", "Huge", "which is not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Skin);
        messages.clear();
        {
            auto form =
                Start(false, std::string("[Compat]\nLayoutVer=1\n[ExtraOptions]\nSkin=") + c.Skin + "\n");
            EXPECT_EQ(form->SkinLayer()->ActiveSkin(), "System");
            EXPECT_TRUE(form->SkinLayer()->Sheet().isEmpty());
            EXPECT_EQ(SkinMenu(*form),
                      QStringList({"Plain", "System*", "Dark", "High contrast", "Light", c.Kept}));
            ASSERT_EQ(messages.size(), 1);
            const QString path = QString::fromStdString((folder / c.Skin).string()) + ".skn";
            EXPECT_TRUE(messages[0].contains(path)) << messages[0].toStdString();
            EXPECT_TRUE(messages[0].contains(c.Reason)) << messages[0].toStdString();
        }
        EXPECT_EQ(ReadToolbarLayout(TIniFile(ConfigPath)).Skin, "System");
    }
    EXPECT_EQ(pipe.ReaderCount(), 0);
    EXPECT_EQ(image.ReaderCount(), 0);
}

// The customisation page: the skin list changes the skin at once; the scope selector sets only the
// pending scope, which OK makes SkinAll and applies; reopening shows SkinAll again.
TEST_F(SkinWindowsTest, CustomisationPageSkinListAndScope) {
    auto form = Start(false);
    form->OpenSettings();
    TSettingsForm* settings = form->SettingsForm();
    settings->ShowPage(TSettingsForm::GUIPage);
    TSkinSection* section = settings->Skins();
    ASSERT_NE(section, nullptr);
    QComboBox* skinsList = section->SkinList();
    QComboBox* scope = section->ScopeSelector();
    EXPECT_EQ(skinsList->objectName(), "cbSkins");
    EXPECT_EQ(skinsList->currentData().toString(), "Dark");
    EXPECT_EQ(scope->currentIndex(), 0);
    EXPECT_EQ(scope->itemText(0), "Skin on main window only");
    EXPECT_EQ(scope->itemText(1), "Skin on all windows");

    skinsList->setCurrentIndex(skinsList->findData("Light"));
    EXPECT_EQ(form->SkinLayer()->ActiveSkin(), "Light");
    EXPECT_EQ(SkinMenu(*form).filter("*"), QStringList{"Light*"});
    EXPECT_EQ(form->findChild<TSongsGridView*>("SongsGrid")
                  ->horizontalHeader()
                  ->palette()
                  .color(QPalette::ButtonText),
              QColor("#1b1b1f"));

    scope->setCurrentIndex(1);
    EXPECT_TRUE(settings->PendingSkinAll());
    EXPECT_FALSE(form->Settings.Main.SkinAll);
    EXPECT_FALSE(form->SkinLayer()->CarriesSkin(settings));
    settings->BtnCancelClick();
    EXPECT_FALSE(form->Settings.Main.SkinAll);

    form->OpenSettings();
    EXPECT_FALSE(settings->PendingSkinAll());
    settings->ShowPage(TSettingsForm::GUIPage);
    EXPECT_EQ(scope->currentIndex(), 0);
    scope->setCurrentIndex(1);
    settings->BtnOKClick();
    EXPECT_TRUE(form->Settings.Main.SkinAll);
    EXPECT_TRUE(form->SkinLayer()->CarriesSkin(settings));

    // Unvisited page: OK keeps SkinAll.
    form->OpenSettings();
    settings->ShowPage(TSettingsForm::ConfigPage);
    EXPECT_TRUE(settings->PendingSkinAll());
    settings->BtnOKClick();
    EXPECT_TRUE(form->Settings.Main.SkinAll);
}

// Under a skin the side lists draw their rows in the skin's list colours, and the chosen "All"
// heading stands out from the skin's headings: in the selection colours with the focus, in a
// readable blend without; back on the platform style the headings have no rule of their own.
TEST_F(SkinWindowsTest, SideListsTakeTheSkinsColours) {
    auto form = Start(false);
    QApplication::setActiveWindow(form.get());
    auto* artists = Child<QTableView>(*form, "ArtistsGrid");
    auto* albums = Child<QTableView>(*form, "AlbumsGrid");
    const QString sheet = form->SkinLayer()->Sheet();
    const std::string text = sheet.toStdString();
    const auto rowColors = [](QTableView* grid) {
        QStyleOptionViewItem option;
        option.widget = grid;
        option.palette = grid->palette();
        QModelIndex other = grid->model()->index(grid->currentIndex().row() + 1, 0);
        return qobject_cast<TSideListDelegate*>(grid->itemDelegate())->Colors(option, other);
    };
    ASSERT_GE(artists->model()->rowCount(), 1);
    EXPECT_EQ(rowColors(artists).first, SheetColour(text, "QTableView", "background-color"));
    EXPECT_EQ(rowColors(artists).second, SheetColour(text, "QTableView", "color"));

    artists->setFocus();
    ASSERT_TRUE(artists->hasFocus());
    const QColor selection = SheetColour(text, "QTableView", "selection-background-color");
    EXPECT_TRUE(artists->horizontalHeader()->styleSheet().contains(selection.name()));
    albums->setFocus();
    const QString unfocused = artists->horizontalHeader()->styleSheet();
    EXPECT_FALSE(unfocused.isEmpty());
    EXPECT_FALSE(unfocused.contains(selection.name()));
    const TMarkColors mark = SkinMarkColors(artists->palette(), false);
    EXPECT_GE(ContrastRatio(mark.Background, mark.Text), ReadableContrast);

    Child<QAction>(*form, "Skin_System")->trigger();
    EXPECT_TRUE(artists->horizontalHeader()->styleSheet().isEmpty());
    EXPECT_EQ(rowColors(artists).first, QColor(Qt::white));
}
