#include "russian_dialogs.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHash>
#include <QHeaderView>
#include <QListView>
#include <QLocale>
#include <QMimeDatabase>
#include <QMutex>
#include <QPointer>
#include <QScreen>
#include <QSplitter>
#include <QStandardPaths>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTranslator>
#include <QTreeView>
#include <QXmlStreamReader>

#include <algorithm>
#include <iterator>
#include <vector>

namespace plat {
namespace {

const QLocale &Russian()
{
    static const QLocale russian = [] {
        QLocale l(QLocale::Russian, QLocale::Russia);
        l.setNumberOptions(QLocale::OmitGroupSeparator);
        return l;
    }();
    return russian;
}

// Qt's texts that its Russian translation leaves in English.
class MissingQtTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char * /*disambiguation*/,
                      int /*n*/) const override
    {
        static const struct {
            const char *context, *source, *text;
        } texts[] = {
            // The file dialog's type of a folder, a drive, a link.
            {"QAbstractFileIconProvider", "Drive", "Диск"},
            {"QAbstractFileIconProvider", "File Folder", "Папка"},
            {"QAbstractFileIconProvider", "Folder", "Папка"},
            {"QAbstractFileIconProvider", "Shortcut", "Ярлык"},
            {"QAbstractFileIconProvider", "Unknown", "Неизвестно"},
        };
        for (const auto &t : texts)
            if (qstrcmp(context, t.context) == 0 && qstrcmp(source, t.source) == 0)
                return QString::fromUtf8(t.text);
        return {};
    }
};

// The Russian description the shared MIME database keeps for a type, from
// its per-type file ("text/plain" in mime/text/plain.xml); empty without one.
QString RussianComment(const QString &mimeName)
{
    static QMutex mutex;
    static QHash<QString, QString> known;
    const QMutexLocker lock(&mutex);
    if (auto it = known.constFind(mimeName); it != known.constEnd())
        return *it;
    QString comment;
    QFile file(QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                      QStringLiteral("mime/") + mimeName + QStringLiteral(".xml")));
    if (file.open(QIODevice::ReadOnly)) {
        QXmlStreamReader xml(&file);
        while (!xml.atEnd() && comment.isEmpty()) {
            if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("comment"))
                continue;
            for (const QXmlStreamAttribute &a : xml.attributes())
                if (a.qualifiedName() == QLatin1String("xml:lang") && a.value() == QLatin1String("ru"))
                    comment = xml.readElementText();
        }
    }
    known.insert(mimeName, comment);
    return comment;
}

// The Size, Type and Date Modified columns of a file dialog's views, drawn
// in Russian; the model keeps its own texts for sorting.
class RussianFileColumns : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const auto *model = qobject_cast<const QFileSystemModel *>(index.model());
        if (!model)
            return;
        const QModelIndex name = index.siblingAtColumn(0);
        switch (index.column()) {
        case 1:
            if (!model->isDir(name))
                option->text = RussianFileSize(model->size(name));
            break;
        case 2:
            option->text = model->isDir(name) ? QCoreApplication::translate("QAbstractFileIconProvider", "Folder")
                                              : TypeOf(model->filePath(name), model->lastModified(name));
            break;
        case 3:
            option->text = RussianFileTime(model->lastModified(name));
            break;
        default:
            break;
        }
    }

private:
    // The type is found once per file and change.
    QString TypeOf(const QString &path, const QDateTime &modified) const
    {
        const QString key = path + QLatin1Char('\n') + QString::number(modified.toMSecsSinceEpoch());
        auto it = types_.constFind(key);
        if (it == types_.constEnd())
            it = types_.insert(key, RussianFileType(path));
        return *it;
    }
    mutable QHash<QString, QString> types_;
};

constexpr const char *kInstalled = "plat.russianDialogs";
constexpr const char *kWidened = "plat.widened";

// The timer that fits a dialog once the events in hand (a folder read, rows
// or their details arriving, a resize) have been handled: however many of
// them come in one go (a large folder's rows, its files' details), the
// dialog is fitted once. Every signal that asks for a fit goes to it, so
// that none of them reaches code of ours once it is gone.
constexpr const char *kFitter = "plat.fitColumns";

QTimer *Fitter(QFileDialog *dialog)
{
    return dialog->findChild<QTimer *>(QLatin1String(kFitter), Qt::FindDirectChildrenOnly);
}

// What InstallRussianDialogs put in place. Their code lives where this file
// is linked: a host that unloads a library holding it keeps Qt's plain
// dialogs, not objects whose code has gone.
struct Installed {
    QPointer<QTranslator> translator;
    QPointer<QObject> filter;
    std::vector<QPointer<QFileDialog>> dialogs;

    ~Installed()
    {
        for (const QPointer<QFileDialog> &dialog : dialogs) {
            if (!dialog)
                continue;
            QAbstractItemDelegate *ours = dialog->itemDelegate();
            dialog->setItemDelegate(new QStyledItemDelegate(dialog));
            delete ours;
            delete Fitter(dialog);
        }
        delete translator;
        delete filter;
        if (QCoreApplication *app = QCoreApplication::instance())
            app->setProperty(kInstalled, false);
    }
} g_installed;

// Fits the list of places and the detail view's Size, Type and Date columns
// to what they show, gives the file names the rest of the view, and widens
// the dialog (within the screen) when that rest is too narrow: no Russian
// text is cut short. Runs again on every resize of the dialog.
void FitToTexts(QFileDialog *dialog)
{
    constexpr int kNameWidth = 200;
    auto *places = dialog->findChild<QListView *>(QStringLiteral("sidebar"));
    auto *splitter = dialog->findChild<QSplitter *>(QStringLiteral("splitter"));
    if (places && splitter && places->isVisible() && splitter->count() == 2) {
        const QList<int> sizes = splitter->sizes();
        const int need = places->sizeHintForColumn(0) + 2 * places->frameWidth() + 4;
        if (sizes[0] != need && sizes[0] + sizes[1] > need)
            splitter->setSizes({need, sizes[0] + sizes[1] - need});
    }
    auto *tree = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
    if (!tree || !tree->isVisible())
        return;
    QHeaderView *header = tree->header();
    int details = 0;
    for (int c = 1; c < header->count(); ++c) {
        if (header->isSectionHidden(c))
            continue;
        const int need =
            std::max(static_cast<const QAbstractItemView *>(tree)->sizeHintForColumn(c), header->sectionSizeHint(c));
        if (header->sectionSize(c) < need)
            header->resizeSection(c, need);
        details += header->sectionSize(c);
    }
    const int rest = tree->viewport()->width() - details;
    header->resizeSection(0, std::max(rest, kNameWidth));
    // Widened once: the views take their new sizes only after the resize.
    const QScreen *screen = dialog->screen();
    const int room = screen ? screen->availableGeometry().width() : dialog->width();
    if (rest < kNameWidth && dialog->width() < room && !dialog->property(kWidened).toBool()) {
        dialog->setProperty(kWidened, true);
        dialog->resize(std::min(dialog->width() + kNameWidth - rest, room), dialog->height());
    }
}

void FitSoon(QFileDialog *dialog)
{
    if (QTimer *fitter = Fitter(dialog))
        fitter->start();
}

// Gives every file dialog of the application its Russian columns as it is shown.
class FileDialogColumns : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            if (auto *dialog = qobject_cast<QFileDialog *>(watched); dialog && dialog->property(kDone).toBool())
                FitSoon(dialog);
        if (event->type() == QEvent::Show) {
            auto *dialog = qobject_cast<QFileDialog *>(watched);
            if (dialog && !dialog->property(kDone).toBool()) {
                dialog->setProperty(kDone, true);
                dialog->setItemDelegate(new RussianFileColumns(dialog));
                auto *fitter = new QTimer(dialog);
                fitter->setObjectName(QLatin1String(kFitter));
                fitter->setSingleShot(true);
                fitter->setInterval(0);
                connect(fitter, &QTimer::timeout, fitter, [dialog] { FitToTexts(dialog); });
                // Folders are read in the background, and a file's row and its
                // details (size, type, date) may come after the folder is
                // read; another folder or file type shows other rows; the
                // detail view can be chosen later.
                const auto fit = qOverload<>(&QTimer::start);
                if (auto *model = dialog->findChild<QFileSystemModel *>())
                    connect(model, &QFileSystemModel::directoryLoaded, fitter, fit);
                if (auto *tree = dialog->findChild<QTreeView *>(QStringLiteral("treeView")); tree && tree->model()) {
                    const QAbstractItemModel *rows = tree->model();
                    connect(rows, &QAbstractItemModel::rowsInserted, fitter, fit);
                    connect(rows, &QAbstractItemModel::dataChanged, fitter, fit);
                    connect(rows, &QAbstractItemModel::layoutChanged, fitter, fit);
                    connect(rows, &QAbstractItemModel::modelReset, fitter, fit);
                }
                connect(dialog, &QFileDialog::directoryEntered, fitter, fit);
                if (auto *detail = dialog->findChild<QAbstractButton *>(QStringLiteral("detailModeButton")))
                    connect(detail, &QAbstractButton::clicked, fitter, fit);
                fitter->start();
                std::erase_if(g_installed.dialogs, [](const QPointer<QFileDialog> &d) { return d.isNull(); });
                g_installed.dialogs.emplace_back(dialog);
            }
        }
        return false;
    }

private:
    static constexpr const char *kDone = "plat.russianColumns";
};

} // namespace

QString RussianFileSize(qint64 bytes)
{
    if (bytes < 1024) {
        // 2, 3, 4, 22 … байта; 1, 5, 11, 21 … байт.
        const qint64 last = bytes % 10, lastTwo = bytes % 100;
        const char *unit = last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14) ? "байта" : "байт";
        return QString::number(bytes) + QLatin1Char(' ') + QString::fromUtf8(unit);
    }
    static const char *const units[] = {"КБ", "МБ", "ГБ", "ТБ"};
    double value = double(bytes) / 1024;
    size_t unit = 0;
    for (; value >= 1024 && unit + 1 < std::size(units); ++unit)
        value /= 1024;
    return Russian().toString(value, 'f', value < 10 ? 1 : 0) + QLatin1Char(' ') + QString::fromUtf8(units[unit]);
}

QString RussianFileType(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return QCoreApplication::translate("QAbstractFileIconProvider", "Folder");
    static const QMimeDatabase db;
    const QString comment = RussianComment(db.mimeTypeForFile(info).name());
    if (!comment.isEmpty())
        return comment;
    // A type the database describes in English only.
    return info.suffix().isEmpty() ? QStringLiteral("Файл") : QStringLiteral("Файл ") + info.suffix().toUpper();
}

QString RussianFileTime(const QDateTime &time)
{
    return Russian().toString(time, QStringLiteral("dd.MM.yyyy HH:mm"));
}

void InstallRussianDialogs()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || app->property(kInstalled).toBool())
        return;
    app->setProperty(kInstalled, true);
    g_installed.translator = new MissingQtTexts(app);
    QCoreApplication::installTranslator(g_installed.translator);
    g_installed.filter = new FileDialogColumns(app);
    app->installEventFilter(g_installed.filter);
}

} // namespace plat
