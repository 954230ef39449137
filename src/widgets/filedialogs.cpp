#include "widgets/filedialogs.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QListView>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTreeView>

#include <algorithm>

namespace
{

// Qt's own dialog opens at a size made for short English words: the places on the left and
// the size, type and date columns cut their Ukrainian texts. It opens wider here (within the
// screen), the places keep their names, each column but the name takes the width of its
// texts once the folder is read, and the name takes the rest.
void makeRoom(QFileDialog& dialog)
{
    const QFontMetrics fm(dialog.font());
    QSize size(std::max(dialog.width(), fm.averageCharWidth() * 150),
               std::max(dialog.height(), fm.height() * 28));
    if (const QScreen* screen = dialog.screen())
        size = size.boundedTo(screen->availableSize() * 9 / 10);
    dialog.resize(size);
    auto* places = dialog.findChild<QListView*>(QStringLiteral("sidebar"));
    auto* splitter = dialog.findChild<QSplitter*>(QStringLiteral("splitter"));
    if (places && splitter) {
        int widest = 0;
        for (int row = 0; row < places->model()->rowCount(); ++row)
            widest = std::max(
                widest, fm.horizontalAdvance(places->model()->index(row, 0).data().toString()));
        const int icon =
            places->iconSize().isValid()
                ? places->iconSize().width()
                : places->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, places);
        const int side = widest + icon + fm.averageCharWidth() * 5;
        splitter->setSizes({side, std::max(dialog.width() - side, side)});
    }
    auto* files = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* model = dialog.findChild<QFileSystemModel*>();
    if (files && model) {
        // The name takes what the other columns leave.
        files->header()->setStretchLastSection(false);
        files->header()->setSectionResizeMode(0, QHeaderView::Stretch);
        QObject::connect(model, &QFileSystemModel::directoryLoaded, files, [files] {
            for (int column = 1; column < files->model()->columnCount(); ++column)
                files->resizeColumnToContents(column);
        });
    }
}

} // namespace

QString QtFileDialogs::run(QFileDialog& dialog, const FileDialogRequest& request)
{
    dialog.setWindowTitle(request.title);
    dialog.setNameFilters(request.filters);
    if (request.filterIndex >= 0 && request.filterIndex < request.filters.size())
        dialog.selectNameFilter(request.filters.at(request.filterIndex));
    dialog.setDirectory(request.dir);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    makeRoom(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

QString QtFileDialogs::openFile(const FileDialogRequest& request)
{
    QFileDialog dialog(parent_);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return run(dialog, request);
}

QString QtFileDialogs::saveFile(const FileDialogRequest& request)
{
    QFileDialog dialog(parent_);
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QString());
    return run(dialog, request);
}
