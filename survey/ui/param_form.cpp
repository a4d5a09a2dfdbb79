/*
 * A dialog for the calculation and display settings held in Params(). Each time it is shown,
 * showEvent calls ShowParams to copy Params into the controls. OpenParamForm runs it modally and,
 * only on accept, calls ApplyParams to copy the controls back. The two buttons and the two angle
 * check boxes run through the Commands table, and slider moves relabel the decimal counts. The
 * angle boxes are kept so that at least one stays ticked, and their captions depend only on
 * CheckBox6.
 */
#include "param_form.h"

#include "platform/action_table.h"
#include "platform/cp1251.h"
#include "platform/geo_error.h"
#include "platform/numbers.h"
#include "survey/fields.h"
#include "survey/params.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QValidator>
#include <QVBoxLayout>

#include <cfloat>
#include <cmath>

namespace {

// A spin box whose text can be at most `maxLength` characters long.
class BoundedSpinBox : public QSpinBox {
public:
    // The length limit applies to typed text on top of the range; for example, UpDown2 allows 6
    // characters, enough for "-10000".
    BoundedSpinBox(int lo, int hi, int maxLength, QWidget *parent) : QSpinBox(parent)
    {
        setRange(lo, hi);
        lineEdit()->setMaxLength(maxLength);
    }
};

// Only characters a point name can hold (Windows-1251).
class Cp1251Validator : public QValidator {
public:
    using QValidator::QValidator;
    // Any character with no Windows-1251 code makes the whole input Invalid, so it cannot be typed
    // or pasted in. Empty input is Acceptable.
    State validate(QString &input, int &) const override
    {
        for (QChar ch : input)
            if (plat::UnicodeToCp1251(ch.unicode()) < 0)
                return Invalid;
        return Acceptable;
    }
};

// Each button's id is its position in items, so checkedId gives the item index. The group is
// returned through the reference parameter, and the horizontal layout puts the items side by side.
QGroupBox *RadioGroup(const QString &title, const QStringList &items, QButtonGroup *&group, QWidget *parent)
{
    auto *box = new QGroupBox(title, parent);
    auto *lay = new QHBoxLayout(box); // two columns
    group = new QButtonGroup(box);
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items[i], box);
        group->addButton(b, i);
        lay->addWidget(b);
    }
    return box;
}

} // namespace

// The window's buttons; its opener applies the settings after "Применить".
// The two angle boxes keep one of them ticked and name their units; their
// captions follow the ticks.
std::span<const ParamCommand> TParamForm::Commands()
{
    // The first field of each row is an object name the constructor sets on the matching control.
    static const ParamCommand rows[] = {
        {"BitBtn1", "Применить", "", nullptr, plat::Call<&TParamForm::accept>},
        {"BitBtn2", "Отменить", "", nullptr, plat::Call<&TParamForm::reject>},
        {"CheckBox6", "", "", nullptr, plat::Call<&TParamForm::CheckBox6Click>},
        {"CheckBox7", "", "", nullptr, plat::Call<&TParamForm::CheckBox7Click>},
    };
    return rows;
}

TParamForm::TParamForm(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Параметры расчета"));
    setObjectName(QStringLiteral("ParamForm"));

    GroupBox1 = new QGroupBox(QStringLiteral("Количество десятичных знаков"), this);
    Label1 = new QLabel(GroupBox1);
    TrackBar1 = new QSlider(Qt::Horizontal, GroupBox1);
    // The slider range 0..5 is the allowed number of decimals, which later fits uint8_t in
    // ApplyParams.
    TrackBar1->setRange(0, 5);
    TrackBar1->setTickPosition(QSlider::TicksBelow);
    Label2 = new QLabel(GroupBox1);
    TrackBar2 = new QSlider(Qt::Horizontal, GroupBox1);
    TrackBar2->setRange(0, 5);
    TrackBar2->setTickPosition(QSlider::TicksBelow);
    auto *g1 = new QGridLayout(GroupBox1);
    g1->addWidget(Label1, 0, 0);
    g1->addWidget(TrackBar1, 0, 1);
    g1->addWidget(Label2, 1, 0);
    g1->addWidget(TrackBar2, 1, 1);

    RGArea = RadioGroup(QStringLiteral("Площади"), {QStringLiteral("гектары"), QStringLiteral("кв.метры")}, RGAreaItems, this);
    RGUgol = RadioGroup(QStringLiteral("Измеренные углы"), {QStringLiteral("правые"), QStringLiteral("левые")}, RGUgolItems, this);

    CheckBox1 = new QCheckBox(QStringLiteral("Автономерация при вводе"), this);
    UpDown2 = new BoundedSpinBox(-10000, 10000, 6, this);
    Label4 = new QLabel(QStringLiteral("Маска номера"), this);
    Edit3 = new QLineEdit(this);
    // ApplyParams also cuts the mask to its first 3 characters.
    Edit3->setMaxLength(3);
    Edit3->setValidator(new Cp1251Validator(Edit3));
    CheckBox5 = new QCheckBox(QStringLiteral("Заменять существующие номера"), this);
    CBFields = new QComboBox(this);
    // The items follow FieldCaptions order, so the combo index equals LabelField.
    for (const char *caption : FieldCaptions)
        CBFields->addItem(QString::fromUtf8(caption));
    CheckBox8 = new QCheckBox(QStringLiteral("Соединение точек линией"), this);
    CheckBox3 = new QCheckBox(QStringLiteral("Смещение полей в таблице"), this);
    CheckBox2 = new QCheckBox(QStringLiteral("Заполнение пустых полей"), this);
    CheckBox9 = new QCheckBox(QStringLiteral("Учет редукции при выч.площадей"), this);
    CheckBox4 = new QCheckBox(QStringLiteral("Использовать редактор Word"), this);
    Label5 = new QLabel(QStringLiteral("Погрешность сборки объектов"), this);
    Edit4 = new QLineEdit(this);

    GroupBox2 = new QGroupBox(QStringLiteral("Представление углов"), this);
    CheckBox6 = new QCheckBox(GroupBox2);
    // These object names tie both boxes to their Commands rows.
    CheckBox6->setObjectName(QStringLiteral("CheckBox6"));
    CheckBox7 = new QCheckBox(GroupBox2);
    CheckBox7->setObjectName(QStringLiteral("CheckBox7"));
    Label3 = new QLabel(QStringLiteral("Точность теодолита (сек)"), GroupBox2);
    UpDown1 = new BoundedSpinBox(1, 60, 3, GroupBox2);
    auto *g2 = new QGridLayout(GroupBox2);
    g2->addWidget(CheckBox6, 0, 0);
    g2->addWidget(CheckBox7, 0, 1);
    g2->addWidget(Label3, 1, 0);
    g2->addWidget(UpDown1, 1, 1);

    BitBtn1 = new QPushButton(this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // Being the default button, "Применить" is what Enter triggers.
    BitBtn1->setDefault(true);
    plat::WireTable<TParamForm>(*this, Commands());

    auto *numbering = new QGridLayout;
    numbering->addWidget(CheckBox1, 0, 0);
    numbering->addWidget(UpDown2, 0, 1);
    numbering->addWidget(Label4, 1, 0);
    numbering->addWidget(Edit3, 1, 1);
    numbering->addWidget(CheckBox5, 2, 0, 1, 2);
    numbering->addWidget(CBFields, 3, 0, 1, 2);

    auto *flags = new QVBoxLayout;
    flags->addWidget(CheckBox8);
    flags->addWidget(CheckBox3);
    flags->addWidget(CheckBox2);
    flags->addWidget(CheckBox9);
    flags->addWidget(CheckBox4);
    auto *tolerance = new QHBoxLayout;
    tolerance->addWidget(Label5);
    tolerance->addWidget(Edit4);
    flags->addLayout(tolerance);

    auto *left = new QVBoxLayout;
    left->addWidget(GroupBox1);
    left->addWidget(RGArea);
    left->addWidget(RGUgol);
    left->addWidget(GroupBox2);
    auto *right = new QVBoxLayout;
    right->addLayout(numbering);
    right->addLayout(flags);
    right->addStretch();
    auto *columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *top = new QVBoxLayout(this);
    top->addLayout(columns);
    top->addLayout(buttons);
    // The dialog is locked to its layout's size hint and cannot be resized.
    top->setSizeConstraint(QLayout::SetFixedSize);

    connect(TrackBar1, &QSlider::valueChanged, this, [this] { SetTrackLabels(); });
    connect(TrackBar2, &QSlider::valueChanged, this, [this] { SetTrackLabels(); });
    // The captions and labels are set once here for the initial control state; showEvent sets them
    // again after ShowParams fills the controls.
    SetAngleCaptions();
    SetTrackLabels();
}

int TParamForm::ItemIndex(const QButtonGroup *group)
{
    // QButtonGroup returns -1 when no button is checked. ApplyParams then stores false for both
    // RightAngles and AreaInHectares.
    return group->checkedId();
}

void TParamForm::SetItemIndex(QButtonGroup *group, int index)
{
    // An index with no button changes nothing, and the previous check stays.
    if (QAbstractButton *b = group->button(index))
        b->setChecked(true);
}

void TParamForm::showEvent(QShowEvent *event)
{
    // Controls are refilled on every show, so reopening the dialog never shows stale edits.
    ShowParams(*this);
    QDialog::showEvent(event);
}

void TParamForm::SetAngleCaptions()
{
    if (CheckBox6->isChecked()) {
        CheckBox6->setText(QStringLiteral("Секунды"));
        CheckBox7->setText(QStringLiteral("Доли секунд"));
    } else {
        CheckBox6->setText(QStringLiteral("Минуты"));
        CheckBox7->setText(QStringLiteral("Доли минут"));
    }
}

void TParamForm::SetTrackLabels()
{
    Label1->setText(QStringLiteral("Геоданные ") + QString::number(TrackBar1->value()));
    Label2->setText(QStringLiteral("Площади ") + QString::number(TrackBar2->value()));
}

void TParamForm::CheckBox6Click()
{
    // At least one of the two angle boxes stays ticked.
    if (!CheckBox6->isChecked() && !CheckBox7->isChecked())
        CheckBox7->setChecked(true);
    SetAngleCaptions();
}

void TParamForm::CheckBox7Click()
{
    // Only an untick that leaves both boxes off matters: CheckBox6 is re-ticked, which switches
    // the captions to the seconds pair.
    if (!CheckBox6->isChecked() && !CheckBox7->isChecked()) {
        CheckBox6->setChecked(true);
        SetAngleCaptions();
    }
}

void ShowParams(TParamForm &f)
{
    const CalcParams &p = Params();
    f.CheckBox1->setChecked(p.AutoNumber);
    f.CheckBox2->setChecked(p.FillEmpty);
    f.CheckBox3->setChecked(p.ShiftFields);
    f.CheckBox4->setChecked(p.UseWord);
    f.CheckBox5->setChecked(p.ReplaceNumbers);
    f.CheckBox6->setChecked(p.ShowSeconds);
    f.CheckBox7->setChecked(p.ShowFractions);
    f.CheckBox8->setChecked(p.ConnectPoints);
    f.CheckBox9->setChecked(p.AreaReduction);
    f.TrackBar1->setValue(p.GeoDecimals);
    f.TrackBar2->setValue(p.AreaDecimals);
    // The low 16 bits of StartNumber are read as signed; 65535 gives -1 and 70000 gives 4464.
    // QSpinBox then clamps the result to -10000..10000, so 30000 shows as 10000.
    f.UpDown2->setValue(int16_t(uint16_t(uint32_t(p.StartNumber) & 0xFFFFu)));
    f.UpDown1->setValue(p.TheodoliteAccuracy);
    // Item 0 is "правые" and item 0 of the area group is "гектары", matching the true side of each
    // flag.
    TParamForm::SetItemIndex(f.RGUgolItems, p.RightAngles ? 0 : 1);
    TParamForm::SetItemIndex(f.RGAreaItems, p.AreaInHectares ? 0 : 1);
    f.Edit3->setText(QString::fromUtf8(p.NumberMask.c_str()));
    f.Edit4->setText(QString::fromStdString(plat::FormatFixed(double(p.AssemblyTolerance), 3)));
    // An out-of-range LabelField leaves the combo with no selection, and ApplyParams then writes
    // -1 back unless the user picks a field.
    f.CBFields->setCurrentIndex(p.LabelField >= 0 && p.LabelField < FieldCount ? p.LabelField : -1);
    // These are the same captions and labels as SetAngleCaptions and SetTrackLabels, which are
    // private and so out of reach of this free function.
    if (f.CheckBox6->isChecked()) {
        f.CheckBox6->setText(QStringLiteral("Секунды"));
        f.CheckBox7->setText(QStringLiteral("Доли секунд"));
    } else {
        f.CheckBox6->setText(QStringLiteral("Минуты"));
        f.CheckBox7->setText(QStringLiteral("Доли минут"));
    }
    f.Label1->setText(QStringLiteral("Геоданные ") + QString::number(f.TrackBar1->value()));
    f.Label2->setText(QStringLiteral("Площади ") + QString::number(f.TrackBar2->value()));
}

// The order of assignments matters: if the tolerance check throws, every setting before it has
// already been stored, while AssemblyTolerance, AreaReduction and LabelField keep their old
// values.
void ApplyParams(const TParamForm &f)
{
    CalcParams &p = Params();
    p.AutoNumber = f.CheckBox1->isChecked();
    p.GeoDecimals = uint8_t(f.TrackBar1->value());
    p.AreaDecimals = uint8_t(f.TrackBar2->value());
    p.TheodoliteAccuracy = uint8_t(f.UpDown1->value());
    p.RightAngles = TParamForm::ItemIndex(f.RGUgolItems) == 0;
    p.AreaInHectares = TParamForm::ItemIndex(f.RGAreaItems) == 0;
    // The spin range -10000..10000 always fits int16_t.
    p.StartNumber = int16_t(f.UpDown2->value());
    p.FillEmpty = f.CheckBox2->isChecked();
    p.NumberMask = f.Edit3->text().left(3).toStdString();
    p.ShiftFields = f.CheckBox3->isChecked();
    p.UseWord = f.CheckBox4->isChecked();
    p.ReplaceNumbers = f.CheckBox5->isChecked();
    p.ShowSeconds = f.CheckBox6->isChecked();
    p.ShowFractions = f.CheckBox7->isChecked();
    p.ConnectPoints = f.CheckBox8->isChecked();
    // A magnitude beyond FLT_MAX raises the overflow error; for example, 1e39 throws while 1e38 is
    // stored as a float.
    const double tolerance = plat::ReadNumber(f.Edit4->text().toStdString()).value;
    if (std::fabs(tolerance) > double(FLT_MAX))
        plat::ThrowOverflow();
    p.AssemblyTolerance = float(tolerance);
    p.AreaReduction = f.CheckBox9->isChecked();
    p.LabelField = f.CBFields->currentIndex();
}

bool OpenParamForm(QWidget *parent)
{
    // The form lives only for this call. ApplyParams runs only after "Применить" or Enter, and its
    // overflow error propagates out of this function.
    TParamForm form(parent);
    if (form.exec() != QDialog::Accepted)
        return false;
    ApplyParams(form);
    return true;
}
