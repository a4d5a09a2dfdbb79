#pragma once
// The base-point catalogue "Каталог координат базовых точек": the points of
// "Katalog.txt" (name, X, Y, elevation) in a grid, taken from the drawing
// and put into it. Without an owner it works on the plan: the points selected
// there, new single-point objects. With a point table as owner it works on
// that table's object: the points marked in it (the plan selection the table
// parks), new records before the table's current row.
#include "platform/action_table.h"
#include "survey/base_catalogue.h"

#include <QDialog>
#include <QPointer>
#include <span>

class QLineEdit;
class QPushButton;
class QTableWidget;
class QWidget;

namespace geodesy {

class TBrowser;
class TGeoForm;
class TKatalog;

using KatalogCommand = plat::ActionRow<TKatalog>;

class TKatalog : public QDialog {
    Q_OBJECT
public:
    explicit TKatalog(TBrowser *owner = nullptr, QWidget *parent = nullptr);

    QTableWidget *Kat;    // name, X, Y, elevation; one empty row after the last point
    QWidget *Panel1;
    QPushButton *Button2; // "Запись"
    QPushButton *Button3; // "Из проекта"
    QPushButton *Button4; // "В проект"
    QPushButton *Button5; // "Удалить"
    QLineEdit *Edit1;     // search in the current column

    // The file's full name.
    std::string KatalogPath;

    // Reads the file into the grid, creating it empty when missing. Throws
    // the input/output error.
    void FormCreate();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Edit1Change();

    // The cells of a grid row (0 is the first row under the header).
    katalog::Row RowCells(int row) const;
    void SetRowCells(int row, const katalog::Row &cells);

private:
    static std::span<const KatalogCommand> Commands();
    QString Cell(int row, int col) const;
    std::vector<int> SelectedRows() const;
    void KatSelectCell(int row, int col, int previousRow, int previousCol);

    QPointer<TBrowser> owner_;
};

// "Каталог базовых точек" of the main menu: the catalogue without an owner.
void MNKatalogClick(TGeoForm &form);
// The same from a point table's menu, the table as owner.
void ShowCatalogue(TBrowser *owner);

} // namespace geodesy
