/*
 * Acts as a GIS host for the construction program's library: it loads the library, resolves its
 * exports, opens it, and answers its link commands (coordinate system, ApplayGeo, RecalcTables,
 * ApplayMap) from the nodes it holds. Scripted steps from a comma list are checked by ValidStep.
 * RunSteps then runs them one at a time from a single-shot quiet timer, and each firing calls
 * RunStep. RunStep drives the builder window's controls, answers modal dialogs, digitises points,
 * or loads and unloads the library. ModalWatch and Activity restart the timer so that steps go on
 * inside modal dialogs. busy_ counts calls in progress and every action is logged through log_.
 */
#include "host.h"
#include "scenario.h"

#include "platform/dde/wait.h"
#include "platform/numbers.h"
#include "platform/qt_text.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QWidget>
#include <memory>

namespace standin {
namespace {

QString Num(double v)
{
    return QString::fromStdString(plat::FormatShortest(v));
}

// The builder's window is found by its title among visible top-level widgets; nullptr when it is
// hidden or not open, which steps needing controls log as "no window".
QWidget *BuilderWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->windowTitle() == QStringLiteral("Землар") && w->isVisible())
            return w;
    return nullptr;
}

// Steps that take no argument, and those of the form NAME=ARGUMENT.
const char *const kPlainSteps[] = {"send", "new", "cyrcle", "close", "ok", "cancel", "unload", "unload-now", "load"};
// map, peresec and pause also take an argument but are checked on their own in ValidStep; a text
// step additionally needs a colon in its argument.
const char *const kNamedSteps[] = {"text", "focus", "menu", "click", "read", "select", "cell"};

// The numbers of a digitising step: "X Y" of a click on the map, or
// "KIND:NX NY AX AY BX BY" of a segment picked for an intersection.
bool ReadStepNumbers(const QString &text, qsizetype count, std::vector<double> &values)
{
    // Any field that does not read as a number fails at once; otherwise the count must match
    // exactly, so "1 2 3" with a count of 2 gives false.
    values.clear();
    for (const QString &f : text.simplified().split(' ', Qt::SkipEmptyParts)) {
        const auto r = plat::ReadNumber(f.toStdString());
        if (!r.ok())
            return false;
        values.push_back(r.value);
    }
    return qsizetype(values.size()) == count;
}

// map needs exactly two numbers; peresec needs an integer KIND before the colon and six numbers
// after it; any other kind gives false, and peresecKind is set only for peresec.
bool DigitisingStep(const QString &kind, const QString &argument, int &peresecKind, std::vector<double> &values)
{
    if (kind == QLatin1String("map"))
        return ReadStepNumbers(argument, 2, values);
    QString name, rest;
    if (kind != QLatin1String("peresec") || !SplitAtColon(argument, name, rest))
        return false;
    bool ok = false;
    peresecKind = name.toInt(&ok);
    return ok && ReadStepNumbers(rest, 6, values);
}

// The length of a pause step, in link time limits.
bool PauseLimits(const QString &argument, double &limits)
{
    std::vector<double> values;
    // Accepts 0 < n <= 1000; the negated comparison also rejects NaN.
    if (!ReadStepNumbers(argument, 1, values) || !(values[0] > 0) || values[0] > 1000)
        return false;
    limits = values[0];
    return true;
}

// Answers the next file dialog shown with a file, as the user picking it.
class FileDialogAnswer : public QObject {
public:
    // The filter sits on the whole application, so it sees every object's events while this object
    // lives; the destructor removes it, and RunStep keeps one only across a single button click.
    explicit FileDialogAnswer(QString file) : file_(std::move(file)) { qApp->installEventFilter(this); }
    ~FileDialogAnswer() override { qApp->removeEventFilter(this); }
    bool Answered() const { return answered_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *dialog = qobject_cast<QFileDialog *>(watched);
        // Only the first QFileDialog shown is answered; later dialogs, and every other event, pass
        // through untouched.
        if (!dialog || event->type() != QEvent::Show || answered_)
            return false;
        answered_ = true;
        // Deferred by a zero timer so that the dialog finishes showing and runs its own loop
        // before it is accepted; with dialog as the context object, the call is dropped if the
        // dialog is destroyed first.
        QTimer::singleShot(0, dialog, [dialog, file = file_] {
            dialog->selectFile(file);
            static_cast<QDialog *>(dialog)->accept(); // as the dialog's own button does
        });
        // Returning false leaves the Show event to the dialog itself.
        return false;
    }

private:
    QString file_;
    bool answered_ = false;
};

// Closes the modal dialog or message box in front as its OK (or Cancel)
// button does; false when none is open.
bool AnswerDialog(bool ok)
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal)
        return false;
    if (auto *box = qobject_cast<QMessageBox *>(modal)) {
        // For Cancel, the escape button is preferred, else the first button without AcceptRole or
        // YesRole; for OK, the first button with either role. With none found, the box is
        // rejected.
        QAbstractButton *chosen = ok ? nullptr : box->escapeButton();
        for (QAbstractButton *b : box->buttons()) {
            const QMessageBox::ButtonRole role = box->buttonRole(b);
            if (!chosen && ok == (role == QMessageBox::AcceptRole || role == QMessageBox::YesRole))
                chosen = b;
        }
        if (chosen)
            chosen->click();
        else
            box->reject();
        return true;
    }
    // The buttons of a panel shown as a dialog, else the dialog's own result.
    if (auto *button = modal->findChild<QPushButton *>(ok ? QStringLiteral("OkButton") : QStringLiteral("CancelButton")))
        button->click();
    else if (auto *dialog = qobject_cast<QDialog *>(modal))
        ok ? dialog->accept() : dialog->reject();
    else
        modal->close();
    return true;
}

} // namespace

// Sees every modal dialog and message box as it opens: it is logged, and the
// steps go on inside it (they answer it).
class ModalWatch : public QObject {
public:
    // RunSteps creates one instance and keeps it, so every Show in the application passes through
    // this filter from then on.
    explicit ModalWatch(Host &host) : host_(host) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(watched);
        if (!w->isWindow() || !w->isModal())
            return false;
        if (auto *box = qobject_cast<QMessageBox *>(w))
            host_.log_(QStringLiteral("host\tmessage\t") + box->text());
        else
            host_.log_(QStringLiteral("host\tdialog\t") + w->windowTitle());
        // Restarting the timer when a modal window appears lets the next step fire inside that
        // window's own event loop one interval later.
        if (host_.quiet_ && !host_.steps_.isEmpty())
            host_.quiet_->start();
        return false;
    }

private:
    Host &host_;
};

// "\," keeps a literal comma and empty steps are dropped, so "a,,b\,c" gives "a" and "b,c"; any
// other backslash is kept as it stands.
QStringList SplitSteps(const QString &list)
{
    QStringList steps;
    QString step;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i] == '\\' && i + 1 < list.size() && list[i + 1] == ',') {
            step += ',';
            ++i;
        } else if (list[i] == ',') {
            if (!step.isEmpty())
                steps << step;
            step.clear();
        } else {
            step += list[i];
        }
    }
    if (!step.isEmpty())
        steps << step;
    return steps;
}

// Plain names must match exactly. NAME=ARGUMENT needs a non-empty name and argument. The arguments
// of map, peresec and pause are checked in full, text must split at a colon, the other named kinds
// accept any argument, and unknown kinds give false.
bool ValidStep(const QString &step)
{
    for (const char *plain : kPlainSteps)
        if (step == QLatin1String(plain))
            return true;
    const qsizetype eq = step.indexOf('=');
    if (eq <= 0 || eq + 1 >= step.size())
        return false;
    const QString kind = step.left(eq);
    int peresecKind = 0;
    std::vector<double> values;
    if (kind == QLatin1String("map") || kind == QLatin1String("peresec"))
        return DigitisingStep(kind, step.mid(eq + 1), peresecKind, values);
    if (kind == QLatin1String("pause")) {
        double limits = 0;
        return PauseLimits(step.mid(eq + 1), limits);
    }
    QString name, text;
    if (kind == QLatin1String("text") && !SplitAtColon(step.mid(eq + 1), name, text))
        return false;
    for (const char *named : kNamedSteps)
        if (kind == QLatin1String(named))
            return true;
    return false;
}

// Each ';'-separated node is "X Y" or "X Y SECTION POINT". A two-field node gets section 1 and, as
// its point, its 1-based position among the nodes, so "1 2; 3 4 2 7; 5 6" gives points (1,1),
// (2,7), (1,3). Any other field count or any non-number gives false.
bool ParseNodes(const QString &text, std::vector<HostNode> &nodes)
{
    nodes.clear();
    const QStringList parts = text.split(';', Qt::SkipEmptyParts);
    int point = 0;
    for (const QString &part : parts) {
        const QStringList f = part.simplified().split(' ', Qt::SkipEmptyParts);
        if (f.isEmpty())
            continue;
        if (f.size() != 2 && f.size() != 4)
            return false;
        HostNode n;
        double v[4] = {0, 0, 1, double(++point)};
        for (int i = 0; i < f.size(); ++i) {
            const auto r = plat::ReadNumber(f[i].toStdString());
            if (!r.ok() || f[i].isEmpty())
                return false;
            v[i] = r.value;
        }
        n.x = v[0];
        n.y = v[1];
        // SECTION and POINT are read as doubles and truncated toward zero.
        n.section = int(v[2]);
        n.point = int(v[3]);
        nodes.push_back(n);
    }
    return true;
}

Host::Host(QString library, QString gisDir, QString appDir, Logger log)
    : lib_(library), gisDir_(std::move(gisDir)), appDir_(std::move(appDir)), log_(std::move(log))
{
}

Host::~Host() = default;

// Fills exports_ by name and fails on the first export that is missing, putting its name into
// error and leaving unloaded_ as it was.
bool Host::Load(QString &error)
{
    if (!lib_.load()) {
        error = lib_.errorString();
        return false;
    }
    // Each entry pairs an export's name with the address of its slot in exports_, cast so that one
    // loop resolves them all.
    const struct {
        const char *name;
        QFunctionPointer *slot;
    } exports[] = {
        {"ApplayGeo", reinterpret_cast<QFunctionPointer *>(&exports_.ApplayGeo)},
        {"GetMK", reinterpret_cast<QFunctionPointer *>(&exports_.GetMK)},
        {"GetAngle", reinterpret_cast<QFunctionPointer *>(&exports_.GetAngle)},
        {"GetNomer", reinterpret_cast<QFunctionPointer *>(&exports_.GetNomer)},
        {"CyrcleObj", reinterpret_cast<QFunctionPointer *>(&exports_.CyrcleObj)},
        {"TerminateObj", reinterpret_cast<QFunctionPointer *>(&exports_.TerminateObj)},
        {"CheckRaster", reinterpret_cast<QFunctionPointer *>(&exports_.CheckRaster)},
        {"Raster", reinterpret_cast<QFunctionPointer *>(&exports_.Raster)},
        {"SetCoordSys", reinterpret_cast<QFunctionPointer *>(&exports_.SetCoordSys)},
        {"Peresec", reinterpret_cast<QFunctionPointer *>(&exports_.Peresec)},
        {"ApplayMap", reinterpret_cast<QFunctionPointer *>(&exports_.ApplayMap)},
        {"OpenZemlar", reinterpret_cast<QFunctionPointer *>(&exports_.OpenZemlar)},
    };
    for (const auto &e : exports) {
        *e.slot = lib_.resolve(e.name);
        if (!*e.slot) {
            error = QStringLiteral("в библиотеке нет функции %1").arg(QLatin1String(e.name));
            return false;
        }
    }
    // Cleared only once every export has resolved.
    unloaded_ = false;
    return true;
}

void Host::Unload()
{
    // The flag and the cleared exports come first, so Answer and the steps stop calling into the
    // library even if unloading fails.
    unloaded_ = true;
    exports_ = {};
    if (lib_.unload())
        log_(QStringLiteral("host\tunloaded"));
    else
        log_(QStringLiteral("host\tcannot unload\t") + lib_.errorString());
}

int Host::Open()
{
    const QByteArray gis = plat::ToCp1251(gisDir_);
    const QByteArray app = plat::ToCp1251(appDir_);
    // busy_ is raised across the call so the quiet timer does not start a step inside it unless a
    // modal dialog is showing.
    ++busy_;
    const int r = exports_.OpenZemlar(0, gis.constData(), app.constData());
    --busy_;
    log_(QStringLiteral("host\tOpenZemlar\t%1").arg(r));
    return r;
}

void Host::Answer(const QString &command, const QString &coordSys, const QString &objectText)
{
    if (unloaded_)
        return;
    if (command == QLatin1String("GetCoordSys")) {
        const QByteArray clause = plat::ToCp1251(coordSys);
        log_(QStringLiteral("host\tSetCoordSys\t") + coordSys);
        exports_.SetCoordSys(clause.constData());
    } else if (command == QLatin1String("ApplayGeo")) {
        // Nodes set by a select step or by the last ApplayMap take precedence; otherwise
        // objectText is parsed, and text that fails to parse sends no nodes.
        std::vector<HostNode> nodes = current_;
        if (!haveCurrent_ && !ParseNodes(objectText, nodes))
            nodes.clear();
        for (const HostNode &n : nodes) {
            double x = n.x, y = n.y;
            // Each node is sent in mode 1, then a mode 0 call with zero coordinates ends the list.
            exports_.ApplayGeo(1, &x, &y, n.section, n.point);
        }
        double zx = 0.0, zy = 0.0;
        exports_.ApplayGeo(0, &zx, &zy, 0, 0);
        log_(QStringLiteral("host\tApplayGeo\t%1").arg(nodes.size()));
    } else if (command.startsWith(QLatin1String("RecalcTables")) && !tablesDir_.isEmpty()) {
        RecalcTables(command);
    } else if (command.startsWith(QLatin1String("ApplayMap")) && command.size() >= 11) {
        // "ApplayMap" has 9 characters: the 10th is the object type and the rest is the count, so
        // "ApplayMap3120" gives type 3 and count 120; a count outside 0 to 1000000 is ignored.
        const int type = command.mid(9, 1).toInt();
        bool ok = false;
        const int count = command.mid(10).toInt(&ok);
        if (!ok || count < 0 || count > 1000000)
            return;
        std::vector<HostNode> built;
        int section = 1, point = 0;
        for (int i = 0; i < count; ++i) {
            double x = 0.0, y = 0.0;
            int32_t flag = 0;
            // Each call yields one point, and a nonzero flag ends its section, so flags 0, 1, 0
            // give points (1,1), (1,2), (2,1).
            exports_.ApplayMap(&x, &y, &flag);
            built.push_back({x, y, section, ++point});
            log_(QStringLiteral("host\tApplayMap\t%1\t%2\t%3").arg(Num(x), Num(y)).arg(flag));
            if (flag != 0) {
                ++section;
                point = 0;
            }
        }
        log_(QStringLiteral("host\tobject\t%1\t%2").arg(type).arg(count));
        current_ = std::move(built);
        haveCurrent_ = true;
        // The plot built, the GIS's program starts a new object for the next.
        if (plotting_ > 0) {
            log_(QStringLiteral("host\tTerminateObj"));
            exports_.TerminateObj();
        }
    }
}

void Host::RecalcTables(const QString &command)
{
    // "RecalcTables" has 12 characters and the next three are flags: a '1' in the second asks for
    // the point tables, and a '4' in the first selects ApplayGeo mode 4, otherwise mode 3.
    const QString flags = command.mid(12, 3);
    if (flags.size() < 3)
        return;
    const QDir dir(tablesDir_);
    if (flags[1] == '1') {
        const int mode = flags[0] == '4' ? 4 : 3;
        for (const QString &name : dir.entryList({QStringLiteral("*.pts")}, QDir::Files, QDir::Name)) {
            QFile f(dir.filePath(name));
            if (!f.open(QIODevice::ReadOnly))
                continue;
            QByteArray out;
            int count = 0;
            // Lines of exactly two numbers are converted in place and written with six decimals;
            // other non-empty lines are copied unchanged and empty lines are dropped.
            for (const QByteArray &line : f.readAll().split('\n')) {
                const QList<QByteArray> v = line.simplified().split(' ');
                const auto x = plat::ReadNumber(v.value(0).toStdString());
                const auto y = plat::ReadNumber(v.value(1).toStdString());
                if (v.size() != 2 || !x.ok() || !y.ok()) {
                    if (!line.isEmpty())
                        out += line + '\n';
                    continue;
                }
                double px = x.value, py = y.value;
                exports_.ApplayGeo(mode, &px, &py, 0, 0);
                out += QByteArray::fromStdString(plat::FormatFixed(px, 6) + ' ' + plat::FormatFixed(py, 6) + '\n');
                ++count;
            }
            f.close();
            // The file is rewritten only after it has been read whole; a failed write is logged
            // but the table is still reported with its count.
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(out) != out.size())
                log_(QStringLiteral("host\tcannot write\t") + name);
            log_(QStringLiteral("host\ttable\t%1\t%2\t%3").arg(name).arg(mode).arg(count));
        }
    }
    bool summary = false;
    // A "_.TAB" copy is never sent itself; when Raster returns 2 or more and the copy exists, the
    // copy replaces the original. Any result of 3 or more leads to one mode 0 call on the
    // directory afterwards.
    for (const QString &name : dir.entryList({QStringLiteral("*.TAB")}, QDir::Files, QDir::Name)) {
        if (name.endsWith(QLatin1String("_.TAB")))
            continue;
        const QString path = dir.absoluteFilePath(name);
        const int r = exports_.Raster(plat::ToCp1251(path).constData(), 1);
        log_(QStringLiteral("host\tRaster\t%1\t%2").arg(name).arg(r));
        const QString copy = path.left(path.size() - 4) + QStringLiteral("_.TAB");
        if (r >= 2 && QFile::exists(copy)) {
            QFile::remove(path);
            QFile::rename(copy, path);
        }
        summary = summary || r >= 3;
    }
    if (summary) {
        exports_.Raster(plat::ToCp1251(dir.absolutePath() + '/').constData(), 0);
        log_(QStringLiteral("host\tRaster\t%1\t0").arg(dir.dirName() + '/'));
    }
}

void Host::RunSteps(const QStringList &steps, int stepMs)
{
    // A new list replaces any steps still pending.
    steps_ = steps;
    if (!modalWatch_)
        modalWatch_ = std::make_unique<ModalWatch>(*this);
    if (!quiet_) {
        quiet_ = std::make_unique<QTimer>();
        quiet_->setSingleShot(true);
        // The timer is the connection's context, so the lambda goes away with the timer.
        QObject::connect(quiet_.get(), &QTimer::timeout, quiet_.get(), [this] {
            if (steps_.isEmpty())
                return;
            // A step runs inside another only while that one shows a modal
            // dialog, whose controls the next steps then work; never inside
            // a wait for the link.
            if (busy_ > 0 && (!QApplication::activeModalWidget() || plat::dde::Waiting())) {
                quiet_->start();
                return;
            }
            if (Held(steps_.first())) {
                quiet_->start();
                return;
            }
            // The timer is restarted before RunStep so that if the step opens a modal dialog, the
            // next step can fire inside that dialog's loop, and again afterwards to carry on once
            // it returns.
            const QString step = steps_.takeFirst();
            if (!steps_.isEmpty())
                quiet_->start();
            RunStep(step);
            if (!steps_.isEmpty())
                quiet_->start();
        });
    }
    quiet_->setInterval(stepMs);
    if (!steps_.isEmpty())
        quiet_->start();
}

// An unexpired pause holds every step; an unload also waits while a close is pending or a
// conversation is open.
bool Host::Held(const QString &step) const
{
    if (!pause_.hasExpired())
        return true;
    return step == QLatin1String("unload") && (ClosePending() || (conversationOpen_ && conversationOpen_()));
}

void Host::Activity()
{
    if (quiet_ && !steps_.isEmpty())
        quiet_->start();
}

void Host::Click(double x, double y)
{
    // Mode 2 sends a click; the coordinates go by pointer, and the log shows them as they are
    // after the call.
    exports_.ApplayGeo(2, &x, &y, 0, 0);
    log_(QStringLiteral("host\tApplayGeo\t2\t%1\t%2").arg(Num(x), Num(y)));
}

void Host::Digitise(const QString &kind, const QString &argument)
{
    int peresecKind = 0;
    std::vector<double> v;
    if (!DigitisingStep(kind, argument, peresecKind, v))
        return;
    if (kind == QLatin1String("map")) {
        Click(v[0], v[1]);
        return;
    }
    double x = 0.0, y = 0.0;
    // The normal point and the two segments come from the step's six numbers; a nonzero result
    // means an intersection was found.
    const int32_t r = exports_.Peresec(&x, &y, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], peresecKind);
    log_(QStringLiteral("host\tPeresec\t%1\t%2\t%3\t%4\t%5").arg(r).arg(Num(x), Num(y), Num(v[0]), Num(v[1])));
    // The point found becomes the next digitised point.
    if (r != 0)
        Click(x, y);
}

void Host::RunStep(const QString &step)
{
    ++busy_;
    // Done lowers busy_ again on every return path out of RunStep.
    struct Done {
        int &n;
        ~Done() { --n; }
    } done{busy_};
    log_(QStringLiteral("host\tstep\t") + step);
    QWidget *w = BuilderWindow();
    const qsizetype eq = step.indexOf('=');
    const QString kind = eq < 0 ? step : step.left(eq);
    QString name = eq < 0 ? QString() : step.mid(eq + 1);
    QString text;
    // For these kinds the argument is split at a colon into the control name and its text.
    if (kind == QLatin1String("text") || kind == QLatin1String("cell") ||
        (kind == QLatin1String("click") && name.contains(':'))) {
        const QString target = name;
        SplitAtColon(target, name, text);
    }
    if (kind == QLatin1String("pause")) {
        double limits = 0;
        if (PauseLimits(name, limits))
            pause_.setRemainingTime(qint64(limits * plat::dde::TimeoutMs()));
        return;
    }
    if (kind == QLatin1String("unload") || kind == QLatin1String("unload-now")) {
        Unload();
        return;
    }
    if (kind == QLatin1String("load")) {
        QString error;
        if (!Load(error)) {
            log_(QStringLiteral("host\tcannot load\t") + error);
            return;
        }
        closedByStep_ = false;
        Open();
        return;
    }
    // pause, load and the two unload steps run without the library; every step after this needs
    // it.
    if (unloaded_) {
        log_(QStringLiteral("host\tnot loaded"));
        return;
    }
    if (kind == QLatin1String("new")) {
        exports_.TerminateObj();
        return;
    }
    if (kind == QLatin1String("cyrcle")) {
        exports_.CyrcleObj();
        return;
    }
    if (kind == QLatin1String("map") || kind == QLatin1String("peresec")) {
        Digitise(kind, name);
        return;
    }
    if (kind == QLatin1String("select")) {
        std::vector<HostNode> nodes;
        if (ParseNodes(name, nodes)) {
            current_ = std::move(nodes);
            haveCurrent_ = true;
        } else {
            log_(QStringLiteral("host\tbad nodes\t") + name);
        }
        return;
    }
    if (kind == QLatin1String("ok") || kind == QLatin1String("cancel")) {
        if (!AnswerDialog(kind == QLatin1String("ok")))
            log_(QStringLiteral("host\tno dialog"));
        return;
    }
    // ok and cancel work on any modal dialog; the remaining steps need the builder window.
    if (!w) {
        log_(QStringLiteral("host\tno window"));
        return;
    }
    if (kind == QLatin1String("close")) {
        closedByStep_ = true;
        closing_ = w;
        w->close();
        return;
    }
    if (kind == QLatin1String("send"))
        name = QStringLiteral("SpeedButton1");
    if (kind == QLatin1String("menu")) {
        if (auto *item = w->findChild<QAction *>(name)) {
            // The plots go to the GIS one by one, each as its own object.
            const bool plots = name == QLatin1String("MNProject");
            plotting_ += plots;
            item->trigger();
            plotting_ -= plots;
            return;
        }
    } else if (auto *control = w->findChild<QWidget *>(name)) {
        if (kind == QLatin1String("focus")) {
            control->setFocus();
            return;
        }
        if (auto *button = qobject_cast<QAbstractButton *>(control); button && kind == QLatin1String("send")) {
            button->click();
            return;
        }
        if (auto *button = qobject_cast<QAbstractButton *>(control); button && kind == QLatin1String("click")) {
            if (!button->isEnabled()) {
                log_(QStringLiteral("host\tdisabled\t") + name);
                return;
            }
            // With a file text, the first file dialog the click opens is answered with it; the
            // answer object is destroyed on return, which removes its filter.
            std::unique_ptr<FileDialogAnswer> answer;
            if (!text.isEmpty())
                answer = std::make_unique<FileDialogAnswer>(text);
            button->click();
            if (answer && !answer->Answered())
                log_(QStringLiteral("host\tno file dialog\t") + name);
            return;
        }
        if (auto *edit = qobject_cast<QLineEdit *>(control); edit && kind == QLatin1String("text")) {
            edit->setText(text);
            return;
        }
        if (auto *edit = qobject_cast<QLineEdit *>(control); edit && kind == QLatin1String("read")) {
            log_(QStringLiteral("host\tread\t%1\t%2").arg(name, edit->text()));
            return;
        }
        if (auto *table = qobject_cast<QTableWidget *>(control); table && kind == QLatin1String("cell")) {
            // "ROW:COL:TEXT", as typed into that cell; rows are added as needed.
            const QStringList parts = text.split(':');
            bool rowOk = false, colOk = false;
            const int row = parts.value(0).toInt(&rowOk);
            const int col = parts.size() > 2 ? parts[1].toInt(&colOk) : -1;
            // "3:1:a:b" puts "a:b" in row 3, column 1. Fewer than three parts leave colOk false,
            // and rows stop at 9999.
            if (rowOk && colOk && row >= 0 && col >= 0 && col < table->columnCount() && row < 10000) {
                if (row >= table->rowCount())
                    table->setRowCount(row + 1);
                table->setItem(row, col, new QTableWidgetItem(parts.mid(2).join(':')));
                return;
            }
        }
        if (auto *list = qobject_cast<QListWidget *>(control); list && kind == QLatin1String("text")) {
            const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchExactly);
            if (!found.isEmpty()) {
                list->setCurrentItem(found.first());
                return;
            }
        }
    }
    // Reached when no control or menu item has that name, when the control's type does not fit the
    // kind, or when a cell or list value is rejected.
    log_(QStringLiteral("host\tno control\t") + name);
}

} // namespace standin
