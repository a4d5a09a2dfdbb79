// Qt's file dialog as a user sees it in detail view, whatever the desktop's
// locale (ctest runs this under ru_RU.UTF-8 and under C.UTF-8): no text of
// Qt's own in English, and no type cut short.
#include "platform/messages.h"
#include "platform/russian_dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QProxyStyle>
#include <QRegularExpression>
#include <QSettings>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <gtest/gtest.h>

using namespace plat;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

const QRegularExpression Latin(QStringLiteral("[A-Za-z]"));

// Records what a view draws: each item's text and whether it had the room.
class DrawnTexts : public QProxyStyle {
public:
    struct Item {
        QString name; // the row's file
        int column;
        QString text;
        bool fits;
    };
    mutable std::vector<Item> items;

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        if (const auto *item = qstyleoption_cast<const QStyleOptionViewItem *>(option);
            item && element == CE_ItemViewItem) {
            const int margin = pixelMetric(PM_FocusFrameHMargin, option, widget) + 1;
            const int room = subElementRect(SE_ItemViewItemText, item, widget).width() - 2 * margin;
            if (qEnvironmentVariableIsSet("DRAWN_DEBUG"))
                qDebug() << item->text << item->rect << subElementRect(SE_ItemViewItemText, item, widget) << margin
                         << item->fontMetrics.horizontalAdvance(item->text) << item->font;
            items.push_back({item->index.siblingAtColumn(0).data().toString(), item->index.column(), item->text,
                             item->fontMetrics.horizontalAdvance(item->text) <= room});
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

void Write(const QString &path, const QByteArray &bytes, const QDateTime &modified = {})
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    ASSERT_TRUE(file.flush());
    if (modified.isValid()) {
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
}

// What the detail view shows of its rows once drawn: the texts of columns 1
// to 3 (size, type, date) by file, and every text of them drawn cut short.
struct Shown {
    QMap<QString, QStringList> rows;
    QStringList cut;
};

Shown Draw(QTreeView *tree, DrawnTexts &style)
{
    style.items.clear();
    tree->viewport()->grab();
    Shown shown;
    for (const DrawnTexts::Item &item : style.items) {
        if (item.column == 0)
            continue;
        shown.rows[item.name] << item.text;
        if (!item.fits)
            shown.cut << QStringLiteral("%1 is cut in column %2").arg(item.text).arg(item.column);
    }
    return shown;
}

// Whether the view shows each of `files` with its size, type and date, and
// nothing cut short.
bool Reads(const Shown &shown, const QStringList &files)
{
    return shown.cut.isEmpty() &&
           std::all_of(files.begin(), files.end(), [&](const QString &f) { return shown.rows.value(f).size() == 3; });
}

// Qt's file dialog keeps the sizes of its columns in the user's settings
// when it goes and takes them up when the next one opens: forgotten, the
// next dialog opens as on a fresh machine.
void ForgetFileDialogs()
{
    QSettings(QSettings::UserScope, QStringLiteral("QtProject")).remove(QStringLiteral("FileDialog"));
}

// Every text of Qt's own the dialog's widgets show (paths and file names aside).
QStringList WidgetTexts(const QFileDialog &dialog)
{
    QStringList out{dialog.windowTitle()};
    for (const QWidget *w : dialog.findChildren<QWidget *>()) {
        if (!w->isVisibleTo(&dialog))
            continue;
        out << w->toolTip();
        if (const auto *label = qobject_cast<const QLabel *>(w))
            out << label->text();
        if (const auto *button = qobject_cast<const QAbstractButton *>(w))
            out << button->text();
        if (const auto *combo = qobject_cast<const QComboBox *>(w); combo && combo->objectName() == "fileTypeCombo")
            for (int i = 0; i < combo->count(); ++i)
                out << combo->itemText(i);
    }
    if (const auto *tree = dialog.findChild<QTreeView *>(QStringLiteral("treeView")))
        for (int c = 0; c < tree->model()->columnCount(); ++c)
            out << tree->model()->headerData(c, Qt::Horizontal).toString();
    out.removeAll(QString());
    return out;
}

TEST(RussianDialogs, FileDialogInDetailViewSpeaksRussianUnderAnyLocale)
{
    ASSERT_TRUE(InstallQtRussian());
    ForgetFileDialogs();
    QTemporaryDir dir;
    const QDateTime modified(QDate(2026, 12, 1), QTime(10, 0));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Отвод")));
    Write(dir.filePath("ХОД 1.txt"), QByteArray(783, 'x') + '\n', modified);
    QByteArray binary;
    for (int i = 0; i < 3000; ++i)
        binary += char(i * 7 % 256);
    Write(dir.filePath("pribor"), binary, modified);

    QFileDialog dialog(nullptr, QStringLiteral("Открыть файл"), dir.path());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto *tree = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree->model()->rowCount(tree->rootIndex()) == 3; }, 10000));

    // What the rows show once the folder is read and the columns fitted to
    // them (types come in the background).
    DrawnTexts drawn;
    tree->setStyle(&drawn);
    const QString folderTime = RussianFileTime(QFileInfo(dir.filePath(QStringLiteral("Отвод"))).lastModified());
    const struct {
        const char *name, *size, *type;
        QString time;
    } rows[] = {
        {"Отвод", "", "Папка", folderTime},
        {"ХОД 1.txt", "784 байта", "Текстовый документ", QStringLiteral("01.12.2026 10:00")},
        {"pribor", "2,9 КБ", "Неизвестно", QStringLiteral("01.12.2026 10:00")},
    };
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d$")).match(folderTime).hasMatch())
        << folderTime.toStdString();
    Shown shown;
    EXPECT_TRUE(QTest::qWaitFor([&] { return Reads(shown = Draw(tree, drawn), {"Отвод", "ХОД 1.txt", "pribor"}); },
                                10000))
        << shown.cut.join(" | ").toStdString();
    for (const auto &row : rows)
        EXPECT_EQ(shown.rows.value(QString::fromUtf8(row.name)),
                  (QStringList{QString::fromUtf8(row.size), QString::fromUtf8(row.type), row.time}))
            << row.name;
    tree->setStyle(nullptr);

    // The dialog's own captions, hints and headings.
    for (const QString &text : WidgetTexts(dialog))
        EXPECT_FALSE(text.contains(Latin)) << text.toStdString();

    // The view's pop-up menu, from a right click on a file.
    QStringList menuTexts;
    QTimer::singleShot(0, [&] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            for (const QAction *a : menu->actions())
                if (!a->isSeparator())
                    menuTexts << a->text();
            menu->close();
        }
    });
    const QPoint at = tree->visualRect(tree->model()->index(1, 0, tree->rootIndex())).center();
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
    QApplication::sendEvent(tree->viewport(), &rightClick);
    ASSERT_FALSE(menuTexts.isEmpty());
    for (const QString &text : menuTexts)
        EXPECT_FALSE(text.contains(Latin)) << text.toStdString();
}

// Rows that come after the folder is read are fitted as well: the files
// another file type shows, the rows of a folder entered, a file that appears
// while the dialog is open. Each brings a longer type than the ones before.
TEST(RussianDialogs, FileDialogFitsRowsThatComeLate)
{
    ASSERT_TRUE(InstallQtRussian());
    ForgetFileDialogs();
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Отвод")));
    Write(dir.filePath("ХОД 1.txt"), "1 2 3\n");
    Write(dir.filePath("Отвод/обмен.tar.gz"), QByteArray::fromHex("1f8b0800000000000003030000000000000000"));

    QFileDialog dialog(nullptr, QStringLiteral("Открыть файл"), dir.path(),
                       QStringLiteral("Файлы GEO (*.geo);;Все файлы (*)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto *tree = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    auto *types = dialog.findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    ASSERT_TRUE(tree && types);
    DrawnTexts drawn;
    tree->setStyle(&drawn);
    Shown shown;
    const auto reads = [&](const QStringList &files) {
        return QTest::qWaitFor([&] { return Reads(shown = Draw(tree, drawn), files); }, 10000);
    };
    const auto seen = [&] { return (shown.rows.keys() + shown.cut).join(" | ").toStdString(); };
    EXPECT_TRUE(reads({"Отвод"})) << seen();
    ASSERT_FALSE(shown.rows.contains("ХОД 1.txt")) << "only GEO files are listed";

    // The user picks "Все файлы (*)": the text file's row comes in.
    types->setFocus();
    QTest::keyClick(types, Qt::Key_Down);
    ASSERT_EQ(types->currentText(), "Все файлы (*)");
    EXPECT_TRUE(reads({"Отвод", "ХОД 1.txt"})) << seen();
    EXPECT_EQ(shown.rows.value("ХОД 1.txt").value(1), "Текстовый документ");

    // The user opens the folder "Отвод": picks it and presses Enter.
    const QModelIndex sub = tree->model()->index(0, 0, tree->rootIndex());
    ASSERT_EQ(sub.data().toString(), "Отвод");
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(sub).center());
    QTest::keyClick(tree, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.directory().absolutePath() == dir.filePath("Отвод"); }, 10000));
    EXPECT_TRUE(reads({"обмен.tar.gz"})) << seen();
    EXPECT_EQ(shown.rows.value("обмен.tar.gz").value(1), RussianFileType(dir.filePath("Отвод/обмен.tar.gz")));

    // A file written into the folder while the dialog shows it.
    Write(dir.filePath("Отвод/трасса.gpx"), "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\"></gpx>\n");
    EXPECT_TRUE(reads({"обмен.tar.gz", "трасса.gpx"})) << seen();
    EXPECT_EQ(shown.rows.value("трасса.gpx").value(1), RussianFileType(dir.filePath("Отвод/трасса.gpx")));
    tree->setStyle(nullptr);
}

TEST(RussianDialogs, SizesInRussian)
{
    const struct {
        qint64 bytes;
        const char *text;
    } cases[] = {
        {0, "0 байт"},           {1, "1 байт"},         {2, "2 байта"},        {11, "11 байт"},
        {21, "21 байт"},         {784, "784 байта"},    {1023, "1023 байта"},  {1024, "1,0 КБ"},
        {3000, "2,9 КБ"},        {20480, "20 КБ"},      {5 << 20, "5,0 МБ"},   {qint64(3) << 40, "3,0 ТБ"},
        {qint64(5000) << 40, "5000 ТБ"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RussianFileSize(c.bytes), QString::fromUtf8(c.text)) << c.bytes;
}

} // namespace

int main(int argc, char **argv)
{
    // Settings of the run's own: a run neither finds the file dialog's
    // column sizes of an earlier one nor leaves its own in the user's.
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
