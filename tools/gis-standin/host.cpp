#include "host.h"

#include "platform/numbers.h"
#include "platform/qt_text.h"

#include <QApplication>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

namespace standin {
namespace {

QString Num(double v)
{
    return QString::fromStdString(plat::FormatShortest(v));
}

QWidget *BuilderWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->windowTitle() == QStringLiteral("Землар") && w->isVisible())
            return w;
    return nullptr;
}

} // namespace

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

bool Host::Load(QString &error)
{
    if (!lib_.load()) {
        error = lib_.errorString();
        return false;
    }
    applayGeo_ = reinterpret_cast<ApplayGeoFn>(lib_.resolve("ApplayGeo"));
    applayMap_ = reinterpret_cast<ApplayMapFn>(lib_.resolve("ApplayMap"));
    setCoordSys_ = reinterpret_cast<SetCoordSysFn>(lib_.resolve("SetCoordSys"));
    openZemlar_ = reinterpret_cast<OpenZemlarFn>(lib_.resolve("OpenZemlar"));
    terminateObj_ = reinterpret_cast<VoidFn>(lib_.resolve("TerminateObj"));
    cyrcleObj_ = reinterpret_cast<VoidFn>(lib_.resolve("CyrcleObj"));
    if (!applayGeo_ || !applayMap_ || !setCoordSys_ || !openZemlar_ || !terminateObj_ || !cyrcleObj_) {
        error = QStringLiteral("в библиотеке нет нужных функций");
        return false;
    }
    return true;
}

int Host::Open()
{
    const QByteArray gis = plat::ToCp1251(gisDir_);
    const QByteArray app = plat::ToCp1251(appDir_);
    ++busy_;
    const int r = openZemlar_(0, gis.constData(), app.constData());
    --busy_;
    log_(QStringLiteral("host\tOpenZemlar\t%1").arg(r));
    return r;
}

void Host::Answer(const QString &command, const QString &coordSys, const QString &objectText)
{
    if (command == QLatin1String("GetCoordSys")) {
        const QByteArray clause = plat::ToCp1251(coordSys);
        log_(QStringLiteral("host\tSetCoordSys\t") + coordSys);
        setCoordSys_(clause.constData());
    } else if (command == QLatin1String("ApplayGeo")) {
        std::vector<HostNode> nodes = current_;
        if (!haveCurrent_ && !ParseNodes(objectText, nodes))
            nodes.clear();
        for (const HostNode &n : nodes) {
            double x = n.x, y = n.y;
            applayGeo_(1, &x, &y, n.section, n.point);
        }
        double zx = 0.0, zy = 0.0;
        applayGeo_(0, &zx, &zy, 0, 0);
        log_(QStringLiteral("host\tApplayGeo\t%1").arg(nodes.size()));
    } else if (command.startsWith(QLatin1String("ApplayMap")) && command.size() >= 11) {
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
            applayMap_(&x, &y, &flag);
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
    }
}

void Host::RunSteps(const QStringList &steps, int stepMs)
{
    steps_ = steps;
    if (!quiet_) {
        quiet_ = new QTimer(qApp);
        quiet_->setSingleShot(true);
        QObject::connect(quiet_, &QTimer::timeout, qApp, [this] {
            if (steps_.isEmpty())
                return;
            const QString step = steps_.takeFirst();
            RunStep(step);
            if (!steps_.isEmpty())
                quiet_->start();
        });
    }
    quiet_->setInterval(stepMs);
    if (!steps_.isEmpty())
        quiet_->start();
}

void Host::Activity()
{
    if (quiet_ && !steps_.isEmpty())
        quiet_->start();
}

void Host::RunStep(const QString &step)
{
    ++busy_;
    struct Done {
        int &n;
        ~Done() { --n; }
    } done{busy_};
    log_(QStringLiteral("host\tstep\t") + step);
    QWidget *w = BuilderWindow();
    if (step == QLatin1String("close")) {
        if (w)
            w->close();
    } else if (step == QLatin1String("send")) {
        if (w)
            for (QToolButton *b : w->findChildren<QToolButton *>())
                if (b->toolTip() == QStringLiteral("Переслать в MapInfo"))
                    b->click();
    } else if (step == QLatin1String("new")) {
        terminateObj_();
    } else if (step == QLatin1String("cyrcle")) {
        cyrcleObj_();
    }
}

} // namespace standin
