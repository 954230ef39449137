#include "widgets/filedialogs.h"

#include "config/language.h"

#include "support/qt_printers.h"
#include "support/ui/choose_file.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QListView>
#include <QSettings>
#include <QSplitter>
#include <QStyle>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace
{

// Runs handle on the file dialog once it is shown modally. A second modal window on top of
// it (an overwrite prompt) is closed and recorded, so the test fails instead of hanging.
// Its polls belong to it and end with it, so a finished test's driver never acts later.
struct DialogDriver {
    std::function<void(QFileDialog&)> handle;
    bool handled = false;
    QString unexpected;
    QObject polls;

    // Starts over for the next dialog, with a new handler.
    void arm(std::function<void(QFileDialog&)> next = {})
    {
        if (next) {
            handle = std::move(next);
            handled = false;
            unexpected.clear();
        }
        QTimer::singleShot(10, &polls, [this] { poll(); });
    }
    void poll()
    {
        QWidget* w = QApplication::activeModalWidget();
        auto* dialog = qobject_cast<QFileDialog*>(w);
        if (!handled && dialog) {
            handled = true;
            handle(*dialog);
        } else if (handled && w && !dialog) {
            unexpected = w->metaObject()->className();
            w->close();
        }
        if (w)
            QTimer::singleShot(10, &polls, [this] { poll(); });
    }
};

FileDialogRequest request(const QString& dir, const QString& name)
{
    FileDialogRequest r;
    r.title = QStringLiteral("Вибір файлу для запису параметрів конфігурації");
    r.dir = dir;
    r.filters = CnfFileFilters();
    r.filterIndex = 0;
    r.fileName = name;
    return r;
}

} // namespace

TEST(QtFileDialogs, SaveOffersTheNameAndNeitherPromptsNorAddsASuffix)
{
    QTemporaryDir tmp;
    const QString existing = tmp.filePath("old.cnf");
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    DialogDriver driver;
    driver.handle = [&](QFileDialog& d) {
        EXPECT_EQ(d.windowTitle(),
                  QStringLiteral("Вибір файлу для запису параметрів конфігурації"));
        EXPECT_EQ(d.acceptMode(), QFileDialog::AcceptSave);
        EXPECT_TRUE(d.testOption(QFileDialog::DontConfirmOverwrite));
        EXPECT_TRUE(d.defaultSuffix().isEmpty());
        EXPECT_EQ(d.nameFilters(), CnfFileFilters());
        EXPECT_EQ(d.selectedNameFilter(), QStringLiteral("Файли конфігурації (*.cnf)"));
        EXPECT_EQ(QDir(d.directory()).canonicalPath(), QDir(tmp.path()).canonicalPath());
        EXPECT_EQ(d.selectedFiles().value(0), existing);
        static_cast<QDialog&>(d).accept();
    };
    driver.arm();
    QtFileDialogs dialogs;
    EXPECT_EQ(dialogs.saveFile(request(tmp.path(), existing)), existing);
    EXPECT_TRUE(driver.handled);
    EXPECT_TRUE(driver.unexpected.isEmpty()) << driver.unexpected.toStdString();

    // A typed name without extension comes back as typed.
    const QString bare = tmp.filePath("bare");
    driver.arm([&](QFileDialog& d) { ChooseFileAndAccept(d, bare); });
    EXPECT_EQ(dialogs.saveFile(request(tmp.path(), existing)), bare);
}

TEST(QtFileDialogs, OpenWantsAnExistingFileAndCancelGivesNothing)
{
    QTemporaryDir tmp;
    const QString file = tmp.filePath("a.cnf");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    FileDialogRequest r = request(tmp.path(), {});
    r.title = QStringLiteral("Вибір файлу з параметрами конфігурації");

    DialogDriver driver;
    driver.handle = [&](QFileDialog& d) {
        EXPECT_EQ(d.windowTitle(), r.title);
        EXPECT_EQ(d.acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_EQ(d.fileMode(), QFileDialog::ExistingFile);
        EXPECT_EQ(d.selectedNameFilter(), QStringLiteral("Файли конфігурації (*.cnf)"));
        ChooseFileAndAccept(d, file);
    };
    driver.arm();
    QtFileDialogs dialogs;
    EXPECT_EQ(dialogs.openFile(r), file);

    driver.arm([](QFileDialog& d) { static_cast<QDialog&>(d).reject(); });
    EXPECT_TRUE(dialogs.openFile(r).isEmpty());
}

// The dialog opens with room for its Ukrainian texts: the places on the left keep their
// names, and a file's size, type and date (in the system locale's words) are shown whole
// once the folder is read.
TEST(QtFileDialogs, PlacesAndColumnsShowTheirTextsWhole)
{
    ASSERT_TRUE(InstallLanguage(QStringLiteral("uk")));
    // Qt's dialog keeps its last sizes in the user's settings; they are not this test's.
    QSettings(QSettings::UserScope, QStringLiteral("QtProject"))
        .remove(QStringLiteral("FileDialog"));
    QTemporaryDir tmp;
    {
        QFile f(tmp.filePath("Котельня 2.cnf"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(5000, 'x'));
    }
    DialogDriver driver;
    driver.handle = [&](QFileDialog& d) {
        auto* files = d.findChild<QTreeView*>(QStringLiteral("treeView"));
        auto* places = d.findChild<QListView*>(QStringLiteral("sidebar"));
        auto* splitter = d.findChild<QSplitter*>(QStringLiteral("splitter"));
        ASSERT_TRUE(files && places && splitter);
        const auto text = [files](int column) {
            return files->model()->index(0, column, files->rootIndex()).data().toString();
        };
        // Whether every column but the name is as wide as its texts; the folder is read in
        // the background, so this is waited for, with a generous deadline.
        const auto columnsWhole = [&] {
            if (files->model()->rowCount(files->rootIndex()) == 0)
                return false;
            const QFontMetrics fm(files->font());
            for (int c = 1; c < files->header()->count(); ++c)
                if (files->header()->sectionSize(c) <
                    std::max(files->header()->sectionSizeHint(c), fm.horizontalAdvance(text(c))))
                    return false;
            return true;
        };
        QElapsedTimer clock;
        clock.start();
        while (!columnsWhole() && clock.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_TRUE(columnsWhole()) << "size, type or date cut";
        EXPECT_LE(files->header()->length(), files->viewport()->width())
            << "a column beyond the list's right edge";
        // A place takes its icon, its text, and about three characters of the item's margins
        // and the list's frame.
        const QFontMetrics fm(places->font());
        const int icon = places->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, places);
        for (int row = 0; row < places->model()->rowCount(); ++row) {
            const QString place = places->model()->index(row, 0).data().toString();
            EXPECT_GE(splitter->sizes().value(0),
                      icon + fm.horizontalAdvance(place) + 3 * fm.averageCharWidth())
                << place.toStdString();
        }
        static_cast<QDialog&>(d).reject();
    };
    driver.arm();
    QtFileDialogs dialogs;
    EXPECT_EQ(dialogs.openFile(request(tmp.path(), {})), QString());
    EXPECT_TRUE(driver.handled);
}
