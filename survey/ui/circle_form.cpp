/*
 * The circle tool's dialog, which also serves the raster conversion. The constructor builds the
 * widgets and fills the edits from CircleParams. The OK row of Commands runs BitBtn1Click under a
 * scope guard. mayClose_ links BitBtn1Click, that guard, reject and closeEvent: a refused entry
 * clears it, so neither OK nor the window's close control shuts the dialog until OK succeeds or
 * Cancel sets it again. OpenCircleForm refuses to open while the active object has points.
 */
#include "circle_form.h"

#include "platform/action_table.h"
#include "platform/geo_error.h"
#include "platform/numbers.h"
#include "survey/geo_object.h"
#include "survey/params.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <cmath>

namespace {

const char *const kRadiusError = "Ошибка при задании радиуса";
const char *const kCountError = "Ошибка при задании количества точек";

double ReadReal(const QLineEdit *edit)
{
    return plat::ReadNumber(edit->text().toStdString()).value;
}

// A whole number as typed; a fraction is cut off, a number beyond 32 bits
// raises the invalid-operation error.
int ReadInteger(const QLineEdit *edit)
{
    return plat::TruncInt32(ReadReal(edit));
}

QString Trimmed(const std::string &s)
{
    return QString::fromStdString(s).trimmed();
}

} // namespace

// The window's buttons.
std::span<const CircleCommand> TCyrcle::Commands()
{
    // The first field of each row is the objectName given to its button in the constructor.
    static const CircleCommand rows[] = {
        // OK closes the window when it allows it, also after an error it showed.
        {"BitBtn1", "OK", "", nullptr,
         [](TCyrcle &w) {
             // The guard also runs when BitBtn1Click throws, so it accepts only if mayClose_ is
             // still true; the exception then propagates as before.
             const auto close = qScopeGuard([&w] {
                 if (w.mayClose_)
                     w.accept();
             });
             w.BitBtn1Click();
         }},
        {"BitBtn2", "Cancel", "", nullptr, plat::Call<&TCyrcle::reject>},
    };
    return rows;
}

TCyrcle::TCyrcle(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Построение окружности"));
    setObjectName(QStringLiteral("Cyrcle"));

    Label1 = new QLabel(QStringLiteral("Радиус окружности"), this);
    Edit1 = new QLineEdit(this);
    Label2 = new QLabel(QStringLiteral("Количествово точек"), this);
    Edit2 = new QLineEdit(this);
    RadioGroup2 = new QGroupBox(QStringLiteral("Вид"), this);
    RadioGroup2Items = new QButtonGroup(RadioGroup2);
    auto *shapes = new QHBoxLayout(RadioGroup2);
    const QString shapeNames[] = {QStringLiteral("Круг"), QStringLiteral("Квадрат")};
    for (int i = 0; i < 2; ++i) {
        auto *b = new QRadioButton(shapeNames[i], RadioGroup2);
        // The button ids equal the index, and CircleShape stores the same ids: 0 circle, 1 square.
        RadioGroup2Items->addButton(b, i);
        shapes->addWidget(b);
    }
    Label3 = new QLabel(QStringLiteral("S="), this);
    QFont bold = Label3->font();
    bold.setBold(true);
    Label3->setFont(bold);
    Edit3 = new QLineEdit(this);
    ActivCircle = new QCheckBox(QStringLiteral("Активизировать построение"), this);
    BitBtn1 = new QPushButton(this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    plat::WireTable<TCyrcle>(*this, Commands());

    Panel1 = new QWidget(this);
    RadioGroup1 = new QGroupBox(QStringLiteral("Преобразование"), Panel1);
    RadioGroup1Items = new QButtonGroup(RadioGroup1);
    auto *conv = new QVBoxLayout(RadioGroup1);
    const QString conversions[] = {
        QStringLiteral("Таблицы не изменять"), QStringLiteral("Перевычислять вместе с вектором"),
        QStringLiteral("Делать сводку при перевычислении"), QStringLiteral("Округлять результаты сводки")};
    for (int i = 0; i < 4; ++i) {
        auto *b = new QRadioButton(conversions[i], RadioGroup1);
        RadioGroup1Items->addButton(b, i);
        conv->addWidget(b);
    }
    RadioGroup1Items->button(0)->setChecked(true);
    (new QVBoxLayout(Panel1))->addWidget(RadioGroup1);
    // Stays hidden until SetRasterMode; the fixed size constraint below lets the window shrink
    // around it.
    Panel1->hide();

    auto *grid = new QGridLayout;
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Edit1, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(Edit2, 1, 1);
    grid->addWidget(Label3, 2, 0, Qt::AlignRight);
    grid->addWidget(Edit3, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ActivCircle);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *top = new QVBoxLayout(this);
    top->addWidget(Panel1); // aligned to the top
    top->addLayout(grid);
    top->addWidget(RadioGroup2);
    top->addLayout(buttons);
    top->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumHeight(180);

    const CircleParams &c = Circle();
    Edit1->setText(Trimmed(plat::FormatFixed(c.CircleRadius, 2)));
    Edit2->setText(QString::number(c.CirclePoints));
    Edit3->setText(Trimmed(plat::FormatFixed(c.CircleArea, 3)));
    ActivCircle->setChecked(c.CircleActive);
    // A CircleShape with no matching button leaves no shape checked; checkedId is then -1, which
    // BitBtn1Click stores as 0.
    if (QAbstractButton *b = RadioGroup2Items->button(c.CircleShape))
        b->setChecked(true);

    // A square always has four vertices, so picking it overwrites the count.
    connect(RadioGroup2Items, &QButtonGroup::idClicked, this, [this](int id) {
        if (id == 1)
            Edit2->setText(QStringLiteral("4"));
    });
}

void TCyrcle::SetRasterMode()
{
    setWindowTitle(QString::fromUtf8(RasterCaption));
    Panel1->show();
}

int TCyrcle::Conversion() const
{
    return RadioGroup1Items->checkedId();
}

void TCyrcle::BitBtn1Click()
{
    mayClose_ = true;
    // Raster mode is recognised by its caption; mayClose_ is already true here, so the OK guard
    // accepts.
    if (windowTitle() == QString::fromUtf8(RasterCaption))
        return; // the opener reads the conversion choice
    auto refuse = [this](const char *message) {
        mayClose_ = false;
        throw plat::GeoError(message);
    };
    if (ActivCircle->isChecked()) {
        if (RadioGroup2Items->checkedId() == 1)
            Edit2->setText(QStringLiteral("4"));
        // A decimal comma is accepted by turning it into a dot in the edit itself before reading.
        Edit3->setText(Edit3->text().replace(QLatin1Char(','), QLatin1Char('.')));
        const double S = std::fabs(ReadReal(Edit3));
        double R = 0.0;
        int N = 0;
        try {
            R = ReadReal(Edit1);
            // With an area given, the radius and the count need only be non-negative; without one,
            // the radius must be nonzero and the count at least 3.
            if (S != 0.0) {
                if (R < 0.0)
                    refuse(kRadiusError);
                N = ReadInteger(Edit2);
                if (N < 0)
                    refuse(kCountError);
            } else {
                if (R == 0.0)
                    refuse(kRadiusError);
                N = ReadInteger(Edit2);
                if (N < 3)
                    refuse(kCountError);
            }
        } catch (...) {
            mayClose_ = false;
            throw;
        }
        // Nothing is written to CircleParams until every check has passed, so a refused entry
        // leaves the old parameters.
        CircleParams &c = Circle();
        c.CircleRadius = R;
        c.CirclePoints = N;
        c.CircleArea = S;
        c.CircleShape = RadioGroup2Items->checkedId() == 1 ? 1 : 0;
    }
    // Stored even when unchecked; the other parameters are then left as they were.
    Circle().CircleActive = ActivCircle->isChecked();
}

void TCyrcle::reject()
{
    // Cancel always closes, even after a refused OK.
    mayClose_ = true;
    QDialog::reject();
}

void TCyrcle::closeEvent(QCloseEvent *event)
{
    // Keeps a refused window open when the user closes it from the title bar.
    if (!mayClose_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void OpenCircleForm(QWidget *parent)
{
    const TGeoObj *active = Drawing().ActiveObj;
    if (active && !active->Records().empty())
        throw plat::GeoError("Закончите работу с текущим объектом");
    // Shown modally on the stack; whatever OK applied is already stored in CircleParams when exec
    // returns.
    TCyrcle form(parent);
    form.exec();
}
