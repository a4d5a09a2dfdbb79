/*
 * Keeps a single stay-on-top window that finds the map sheet containing a typed or edited point,
 * shows its name and corner coordinates, and copies the corners to the clipboard. Control changes
 * go through Run into Recalculate, which builds a survey::TrapPoint from the controls (PointOf),
 * asks survey::SheetOfTrapPoint for the sheet and hands it to Show. Show keeps the sheet's plane
 * corners in corners_, which DrawSheet and MNGroupeClick use later. The block command walks sheets
 * row by row and sends each to the GIS through request_. The hidden search steps through degree
 * and minute values and writes matching names to a file. A loop counter makes closeEvent defer the
 * close while the search or the block is still running.
 */
#include "trap_form.h"

#include "panel_modal.h"

#include "survey/geo_object.h"
#include "survey/map_sheet.h"

#include "platform/action_table.h"
#include "platform/atomic_file.h"
#include "platform/command.h"
#include "platform/geo_error.h"
#include "platform/numbers.h"
#include "platform/qt_text.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>
#include <cmath>
#include <optional>

using plat::Q;
using plat::S;

namespace {

// The single window. QPointer turns null when the window deletes itself on close, so OpenTrapForm
// then builds a new one.
QPointer<TTrap> g_trap;

// Where a command's control stands (TrapCommand::place).
enum TrapPlace : int {
    kSearchPanel, // a button of the hidden search
    kMenu,        // the window's menu (PopupMenu1)
};

// Captions of ComboBox2. A row's index is passed on as TrapPoint::System, so the order must stay
// that of survey's systems.
const char *const kSystems[survey::kTrapSystems] = {
    "Гаусса - Крюгера (6 градусная)",
    "1963 года, район W (6 градусная)",
    "1963 года, район V (3 градусная)",
    "1963 года, район D (3 градусная)",
};

// Used for every coordinate written back into Edit2 and Edit3, so these always hold three
// decimals.
QString Fixed3(double v)
{
    return Q(plat::FormatFixed(v, 3));
}

// A whole number typed into a field; nullopt when the text is not one.
std::optional<int> WholeNumber(const QLineEdit *edit)
{
    // The text is trimmed first, so " 12 " gives 12, while "1.5" or an empty field gives nullopt.
    bool ok = false;
    const int v = edit->text().trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

// Unlike WholeNumber, bad text throws via plat::ThrowConvert, which ends the command that asked
// for it (the block's column and row counts).
int IntegerOf(const QLineEdit *edit)
{
    const std::optional<int> v = WholeNumber(edit);
    if (!v)
        plat::ThrowConvert(S(edit->text()));
    return *v;
}

QLabel *Caption(const char *text, QWidget *parent)
{
    return new QLabel(QString::fromUtf8(text), parent);
}

using plat::Named;

// Closing the window waits while a loop of its own (the search, the block)
// runs; the window is freed once it has returned.
struct LoopScope {
    // Raised on entry and lowered on every exit, including exceptions, so closeEvent sees loops_ >
    // 0 exactly while a loop is on the stack.
    explicit LoopScope(int &loops) : loops_(loops) { ++loops_; }
    ~LoopScope() { --loops_; }
    int &loops_;
};

} // namespace

TTrap *TrapForm()
{
    return g_trap;
}

void OpenTrapForm(TrapRequest request)
{
    // Placement happens only when the window is created. A second call just shows and raises the
    // existing window where the user left it.
    if (!g_trap) {
        g_trap = new TTrap(std::move(request));
        g_trap->adjustSize();
        if (QScreen *screen = QGuiApplication::primaryScreen()) {
            QRect r = g_trap->frameGeometry();
            r.moveCenter(screen->availableGeometry().center());
            g_trap->move(r.topLeft());
        }
    }
    TTrap *t = g_trap;
    t->show();
    t->raise();
    t->activateWindow();
    // When an object is being edited, its first point replaces the typed point and the sheet is
    // recomputed at once. Otherwise the fields keep their last values.
    if (t->TakeEditedPoint())
        t->Recalculate();
}

TTrap::TTrap(TrapRequest request) : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint), request_(std::move(request))
{
    setObjectName("Trap");
    // The window deletes itself on close, which clears g_trap.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Трапеция"));
    Build();
    // Only widgets that already exist after Build get the filter. Together with the window's own
    // filter, this lets eventFilter see Ctrl+Shift+T and double clicks coming from any child.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    installEventFilter(this);
}

TTrap::~TTrap() = default;

// The window's commands: the search panel's buttons and the menu's item.
std::span<const TrapCommand> TTrap::Commands()
{
    using plat::Call;
    // One static table. Build uses it both to add the kMenu rows to PopupMenu1 and to hand all
    // rows to plat::WireTable.
    static const TrapCommand rows[] = {
        {"Button1", "искать", "", nullptr, Call<&TTrap::SearchClick>, kSearchPanel},
        {"Button2", "прервать", "", nullptr, Call<&TTrap::StopClick>, kSearchPanel},
        {"MNGroupe", "Создать группой", "", nullptr, Call<&TTrap::MNGroupeClick>, kMenu},
    };
    return rows;
}

void TTrap::Build()
{
    auto *root = new QVBoxLayout(this);

    auto *top = new QGridLayout;
    top->addWidget(Caption("Система", this), 0, 0);
    ComboBox2 = Named(new QComboBox(this), "ComboBox2");
    for (const char *s : kSystems)
        ComboBox2->addItem(QString::fromUtf8(s));
    // No system and no scale are selected at first, so Chosen() stays false and Recalculate does
    // nothing until the user picks both.
    ComboBox2->setCurrentIndex(-1);
    top->addWidget(ComboBox2, 0, 1, 1, 3);
    top->addWidget(Caption("Масштаб", this), 1, 0);
    ComboBox1 = Named(new QComboBox(this), "ComboBox1");
    for (int scale : survey::kSheetScales)
        ComboBox1->addItem(QString::number(scale));
    ComboBox1->setCurrentIndex(-1);
    top->addWidget(ComboBox1, 1, 1);
    top->addWidget(Caption("Номенклатура", this), 2, 0);
    Edit1 = Named(new QLineEdit(this), "Edit1");
    top->addWidget(Edit1, 2, 1, 1, 3);
    Label2 = Named(Caption("X", this), "Label2");
    Edit2 = Named(new QLineEdit(QStringLiteral("6814294.59"), this), "Edit2");
    Label3 = Named(Caption("Y", this), "Label3");
    Edit3 = Named(new QLineEdit(QStringLiteral("4358513.420"), this), "Edit3");
    top->addWidget(Label2, 3, 0);
    top->addWidget(Edit2, 3, 1);
    top->addWidget(Label3, 3, 2);
    top->addWidget(Edit3, 3, 3);
    root->addLayout(top);

    RadioGroup1 = Named(new QGroupBox(QStringLiteral("Координаты"), this), "RadioGroup1");
    RadioGroup1Items = new QButtonGroup(RadioGroup1);
    auto *rl = new QHBoxLayout(RadioGroup1);
    int id = 0;
    for (const char *item : {"Географические", "Геодезические"}) {
        auto *b = new QRadioButton(QString::fromUtf8(item), RadioGroup1);
        RadioGroup1Items->addButton(b, id++);
        rl->addWidget(b);
    }
    // The geodetic form is checked before idToggled is connected at the end of Build, so building
    // the window triggers no recalculation.
    RadioGroup1Items->button(1)->setChecked(true);
    root->addWidget(RadioGroup1);

    GroupBox1 = Named(new QGroupBox(QStringLiteral("Координаты углов трапеции"), this), "GroupBox1");
    auto *corners = new QGridLayout(GroupBox1);
    const char *const names[8] = {"x1", "y1", "x2", "y2", "x3", "y3", "x4", "y4"};
    for (int i = 0; i < 8; ++i) {
        // Labels are named Label5 to Label12 in x1, y1 to x4, y4 order. They fill a 4×2 grid: i =
        // 5 ("y3") goes to row 2, column 1.
        CornerLabels[size_t(i)] = new QLabel(QString::fromLatin1(names[i]), GroupBox1);
        CornerLabels[size_t(i)]->setObjectName(QStringLiteral("Label%1").arg(i + 5));
        CornerLabels[size_t(i)]->setMinimumWidth(110);
        corners->addWidget(CornerLabels[size_t(i)], i / 2, i % 2);
    }
    root->addWidget(GroupBox1);

    // The block dialog's contents.
    Panel1 = Named(new QFrame(this), "Panel1");
    Panel1->setFrameShape(QFrame::Panel);
    auto *p1 = new QGridLayout(Panel1);
    p1->addWidget(Caption("Колонок", Panel1), 0, 0);
    Edit4 = Named(new QLineEdit(QStringLiteral("1"), Panel1), "Edit4");
    p1->addWidget(Edit4, 0, 1);
    p1->addWidget(Caption("Рядов", Panel1), 1, 0);
    Edit5 = Named(new QLineEdit(QStringLiteral("1"), Panel1), "Edit5");
    p1->addWidget(Edit5, 1, 1);
    Label13 = Named(new QLabel(Panel1), "Label13");
    p1->addWidget(Label13, 2, 0, 1, 2);
    p1->addWidget(Caption("Список полей", Panel1), 3, 0);
    ComboBox3 = Named(new QComboBox(Panel1), "ComboBox3");
    p1->addWidget(ComboBox3, 3, 1);
    // Wide enough for the dialog's caption.
    Panel1->setMinimumWidth(300);
    Panel1->adjustSize();
    // Panel1 is never shown inside the window. MNGroupeClick shows it as the contents of a modal
    // dialog.
    Panel1->hide();

    // The hidden search.
    Panel3 = Named(new QFrame(this), "Panel3");
    Panel3->setFrameShape(QFrame::Panel);
    auto *p3 = new QGridLayout(Panel3);
    Edit6 = Named(new QLineEdit(QStringLiteral("0"), Panel3), "Edit6");
    Edit8 = Named(new QLineEdit(QStringLiteral("1"), Panel3), "Edit8");
    Edit7 = Named(new QLineEdit(QStringLiteral("0"), Panel3), "Edit7");
    Edit9 = Named(new QLineEdit(QStringLiteral("1"), Panel3), "Edit9");
    p3->addWidget(Edit6, 0, 0);
    p3->addWidget(Edit8, 0, 1);
    p3->addWidget(Edit7, 1, 0);
    p3->addWidget(Edit9, 1, 1);
    Button1 = Named(new QPushButton(Panel3), "Button1");
    Button2 = Named(new QPushButton(Panel3), "Button2");
    p3->addWidget(Button1, 0, 2);
    p3->addWidget(Button2, 1, 2);
    Edit10 = Named(new QLineEdit(QStringLiteral("-038-Г-а-1"), Panel3), "Edit10");
    p3->addWidget(Edit10, 2, 0, 1, 3);
    root->addWidget(Panel3);
    // Ctrl+Shift+T shows the search panel and a double click on it hides it again (see
    // eventFilter).
    Panel3->hide();

    PopupMenu1 = Named(new QMenu(this), "PopupMenu1");
    for (const TrapCommand &command : Commands())
        if (command.place == kMenu)
            plat::AddMenuItem(*PopupMenu1, command.name, command.caption);
    plat::WireTable<TTrap>(*this, Commands());
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->popup(mapToGlobal(pos)); });

    connect(ComboBox2, &QComboBox::currentIndexChanged, this, [this] { Run([this] { Recalculate(); }); });
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { Run([this] { Recalculate(); }); });
    // A stored index of 0 means no field was chosen: picking the first field gives LayerField = 1.
    connect(ComboBox3, &QComboBox::activated, this, [this](int index) { LayerField = index + 1; });
    connect(RadioGroup1Items, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            Run([this] { RadioGroup1Click(); });
    });
}

void TTrap::Run(const std::function<void()> &command)
{
    plat::RunCommand(command, this);
}

bool TTrap::Chosen() const
{
    // Both combos start at index −1, and the scale index is used to index kSheetScales in PointOf,
    // so this check has to come first.
    return ComboBox2->currentIndex() >= 0 && ComboBox1->currentIndex() >= 0;
}

survey::TrapPoint TTrap::PointOf(bool geographic) const
{
    survey::TrapPoint p;
    p.System = ComboBox2->currentIndex();
    p.Scale = survey::kSheetScales[size_t(ComboBox1->currentIndex())];
    p.Geographic = geographic;
    p.XText = S(Edit2->text());
    p.YText = S(Edit3->text());
    // The B and L degrees of the search panel count only while the panel is visible and they read
    // as numbers. Otherwise the TrapPoint keeps its own values.
    if (!Panel3->isHidden()) {
        const plat::NumberReading b = plat::ReadNumber(S(Edit6->text()));
        const plat::NumberReading l = plat::ReadNumber(S(Edit7->text()));
        if (b.ok())
            p.BDeg = b.value;
        if (l.ok())
            p.LDeg = l.value;
    }
    return p;
}

void TTrap::Show(const survey::TrapSheet &sheet)
{
    // Captions come in the shown form (geographic when button 0 is checked), while corners_ always
    // takes the plane corners. The clipboard is overwritten on every recalculation.
    const auto &labels = sheet.Labels(RadioGroup1Items->checkedId() == 0);
    Edit1->setText(Q(sheet.Name));
    for (size_t i = 0; i < 8; ++i)
        CornerLabels[i]->setText(Q(labels[i]));
    corners_ = sheet.Plane;
    QApplication::clipboard()->setText(Q(survey::TrapClipboardText(labels)));
}

void TTrap::Recalculate()
{
    if (!Chosen())
        return;
    Show(survey::SheetOfTrapPoint(PointOf(RadioGroup1Items->checkedId() == 0)));
}

void TTrap::SetPoint(double X, double Y)
{
    Edit2->setText(Fixed3(X));
    Edit3->setText(Fixed3(Y));
    Recalculate();
}

bool TTrap::TakeEditedPoint()
{
    const TGeoObj *a = Drawing().ActiveObj;
    const TGeoPoint *p = a ? a->Point(0) : nullptr;
    if (!p)
        return false;
    Edit2->setText(Fixed3(p->X));
    Edit3->setText(Fixed3(p->Y));
    return true;
}

void TTrap::RadioGroup1Click()
{
    // Swaps the leading letter of every non-empty label through the two strings: "X" becomes "B",
    // "L" becomes "Y", and so on. Lowercase corner captions such as "x1" are left alone.
    for (QLabel *l : findChildren<QLabel *>()) {
        QString text = l->text();
        if (text.isEmpty())
            continue;
        static const QString from = QStringLiteral("XYBL"), to = QStringLiteral("BLXY");
        const qsizetype k = from.indexOf(text[0]);
        if (k < 0)
            continue;
        text[0] = to[k];
        l->setText(text);
    }
    Recalculate();
}

void TTrap::DrawSheet()
{
    // The sheet is recomputed first, so the drawn object matches the edited point and not a stale
    // corners_.
    TakeEditedPoint();
    Recalculate();
    DrawingState &d = Drawing();
    TGeoObj *o = d.NewObject(true);
    o->Closed = true;
    for (int k = 0; k < 4; ++k) {
        TGeoPoint *p = o->AddPoint();
        // corners_ holds four (x, y) pairs, so corner k takes entries 2k and 2k+1.
        p->X = corners_[size_t(2 * k)];
        p->Y = corners_[size_t(2 * k + 1)];
    }
    // Only the rightmost TNomer::Capacity characters of the name are kept, so an over-long name
    // loses its start.
    o->Point(0)->Nomer.setUtf8(S(Edit1->text().right(TNomer::Capacity)));
    d.view().InvalidatePoint(nullptr);
}

survey::TrapSheet TTrap::BlockSheet(double X, double Y)
{
    // The block walks in plane coordinates whichever form the window shows.
    survey::TrapPoint p = PointOf(false);
    p.XText = plat::FormatFixed(X, 3);
    p.YText = plat::FormatFixed(Y, 3);
    const survey::TrapSheet sheet = survey::SheetOfTrapPoint(p);
    Show(sheet);
    // In the geodetic form, the fields follow the block's current centre. In the geographic form
    // they keep the user's B and L.
    if (RadioGroup1Items->checkedId() != 0) {
        Edit2->setText(Q(p.XText));
        Edit3->setText(Q(p.YText));
    }
    return sheet;
}

void TTrap::MNGroupeClick()
{
    if (!Chosen() || !request_)
        return;
    LoopScope scope(loops_);
    // A SetLink reply shorter than 8 characters, or an empty EditTable reply, ends the command
    // quietly.
    if (request_(QStringLiteral("SetLink")).size() < 8)
        return;
    const QString reply = request_(QStringLiteral("EditTable"));
    if (reply.isEmpty())
        return;
    if (reply.contains(QLatin1String("Cosmetic")))
        throw plat::GeoError("Должна быть доступна таблица");
    // The reply's first ':' part names the layer and the remaining parts are the field names. For
    // example, "Roads:Id:Name" gives the layer "Roads" and the fields Id and Name.
    const QStringList parts = reply.split(QLatin1Char(':'));
    Label13->setText(QStringLiteral("Изменяемый слой ") + parts.first());
    ComboBox3->clear();
    ComboBox3->addItems(parts.mid(1));
    ComboBox3->setCurrentIndex(-1);
    if (!ShowPanelModal(Panel1, this, QStringLiteral("Создать кучу трапеций"), PanelButtons::Glyph))
        return;
    const int columns = IntegerOf(Edit4), rows = IntegerOf(Edit5);
    TakeEditedPoint();
    Recalculate();

    // Centre, height and width of a sheet from its corners (SW, NW, NE, SE).
    double cX = 0, cY = 0, height = 0, width = 0;
    // With SW = (c0, c1), NW = (c2, c3), NE = (c4, c5) and SE = (c6, c7): cX is the midpoint of
    // the west edge's northings, cY the midpoint between the west and east eastings, height runs
    // SW→NW and width runs SW→SE.
    auto takeSheet = [&](const std::array<double, 8> &c) {
        cX = (c[0] + c[2]) / 2;
        cY = (c[1] + c[5]) / 2;
        height = c[2] - c[0];
        width = c[7] - c[1];
    };
    takeSheet(corners_);
    if (RadioGroup1Items->checkedId() != 0) {
        Edit2->setText(Fixed3(cX));
        Edit3->setText(Fixed3(cY));
    }
    // closeAsked_ is checked only between rows, so a close that is asked for mid-row lets that row
    // finish first.
    for (int r = 0; r < rows && !closeAsked_; ++r) {
        double y = cY, eastEdge = 0;
        for (int c = 0; c < columns; ++c) {
            const survey::TrapSheet s = BlockSheet(cX, y);
            // A sheet that does not adjoin the previous one (another zone) ends the row.
            if (c > 0 && std::fabs(s.Plane[3] - eastEdge) > 0.01)
                break;
            request_(Q(survey::ApplayTrapItem(s.Name, LayerField, s.Plane)));
            eastEdge = s.Plane[5];
            y += width;
        }
        // The next row starts one sheet height further south, at the original cY, and takes its
        // size from that first sheet.
        takeSheet(BlockSheet(cX - height, cY).Plane);
    }
}

QString TTrap::SearchFileName()
{
    return QDir::homePath() + QStringLiteral("/aaa.txt");
}

void TTrap::SearchClick()
{
    LoopScope scope(loops_);
    SearchRunning = true;
    std::optional<int> b0 = WholeNumber(Edit6), b1 = WholeNumber(Edit8), l0 = WholeNumber(Edit7),
                       l1 = WholeNumber(Edit9);
    // If any of the four bounds is not a whole number, all four fall back to degrees 0 to 1.
    if (!b0 || !b1 || !l0 || !l1) {
        b0 = l0 = 0;
        b1 = l1 = 1;
    }
    const QString pattern = Edit10->text();
    QString found;
    auto search = [&] {
        for (int b = *b0; b <= *b1; ++b) {
            for (int bm = 1; bm <= 60; ++bm) {
                // Each degree is stepped in minutes from 1 to 60. For example, b = 0 gives 0.0166…
                // up to exactly 1, so b + 1 is reached twice when b1 > b.
                Edit6->setText(QString::number(b + bm / 60.0, 'g', 15));
                for (int l = *l0; l <= *l1; ++l) {
                    for (int lm = 1; lm <= 60; ++lm) {
                        Edit7->setText(QString::number(l + lm / 60.0, 'g', 15));
                        Recalculate();
                        // Events are processed here so that "прервать" or a close can set
                        // SearchRunning to false. The loop notices this on the following check.
                        QCoreApplication::processEvents();
                        if (!SearchRunning)
                            return;
                        setWindowTitle(QStringLiteral("%1 : %2").arg(b).arg(l));
                        if (!pattern.isEmpty() && Edit1->text().contains(pattern)) {
                            setWindowTitle(QStringLiteral("Ok"));
                            // Each hit is appended as "name : B : L" with CRLF. The list is later
                            // converted with plat::ToCp1251 before it is written.
                            found += Edit1->text() + QStringLiteral(" : ") + Edit6->text() +
                                     QStringLiteral(" : ") + Edit7->text() + QStringLiteral("\r\n");
                        }
                    }
                }
            }
        }
    };
    // The lines found so far are written on every way out of the search.
    auto write = [&] {
        const QByteArray bytes = plat::ToCp1251(found);
        plat::AtomicFile file(S(SearchFileName()));
        file.Write(bytes.constData(), size_t(bytes.size()));
        file.Commit();
    };
    try {
        search();
    } catch (...) {
        SearchRunning = false;
        // Any error from writing the file is swallowed, so the search's own exception is the one
        // rethrown.
        try {
            write();
        } catch (...) {
        }
        throw;
    }
    SearchRunning = false;
    write();
}

void TTrap::StopClick()
{
    SearchRunning = false;
}

bool TTrap::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(event);
        // Exactly Ctrl+Shift is required: Alt must be up. Any other modifier is not checked.
        if (k->key() == Qt::Key_T && (k->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)) ==
                                         (Qt::ControlModifier | Qt::ShiftModifier)) {
            Panel3->show();
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == Edit2 || watched == Edit3) {
            // This double click is not consumed, so the line edit still gets its default handling
            // after the recomputation.
            Run([this] { Recalculate(); });
        } else if (watched == GroupBox1) {
            Run([this] { DrawSheet(); });
            return true;
        } else if (watched == Panel3) {
            Panel3->hide();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TTrap::closeEvent(QCloseEvent *event)
{
    if (loops_ > 0) {
        // Never freed under its own running loop: the search stops, and the
        // window closes once the loop has returned.
        SearchRunning = false;
        closeAsked_ = true;
        event->ignore();
        // The close is handed to plat::CloseWhenIdle after being ignored here, and the window
        // closes once loops_ has dropped back.
        plat::CloseWhenIdle(this);
        return;
    }
    QWidget::closeEvent(event);
}
