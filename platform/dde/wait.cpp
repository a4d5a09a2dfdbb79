#include "wait.h"

#include "platform/numbers.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdlib>

namespace plat::dde {
namespace {

class Waker : public QObject {
    Q_OBJECT
signals:
    void wake();
};

Waker &TheWaker()
{
    static Waker waker;
    return waker;
}

bool IsUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::InputMethod:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

// Drops user input and close requests while a wait runs. A modal dialog that
// a handler opens during the wait still gets its input, or nobody could
// answer it.
class InputFilter : public QObject {
public:
    int depth = 0;
    QPointer<QWidget> modalAtStart;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (depth == 0 || !IsUserInput(event->type()))
            return false;
        if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != modalAtStart) {
            if (auto *w = qobject_cast<QWidget *>(watched); w && w->window() == modal)
                return false;
            if (auto *win = qobject_cast<QWindow *>(watched); win && win == modal->windowHandle())
                return false;
        }
        return true;
    }
};

InputFilter *TheFilter()
{
    static QPointer<InputFilter> filter;
    if (!filter && QCoreApplication::instance()) {
        filter = new InputFilter;
        filter->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(filter);
    }
    return filter;
}

struct FilterScope {
    InputFilter *filter;
    QPointer<QWidget> savedModal;
    FilterScope() : filter(TheFilter())
    {
        if (!filter)
            return;
        savedModal = filter->modalAtStart;
        ++filter->depth;
        filter->modalAtStart = qobject_cast<QApplication *>(QCoreApplication::instance())
                                   ? QApplication::activeModalWidget()
                                   : nullptr;
    }
    ~FilterScope()
    {
        if (!filter)
            return;
        --filter->depth;
        filter->modalAtStart = savedModal;
    }
};

int g_waits = 0;
int g_timedOut = 0;

} // namespace

int TimeoutMs()
{
    const char *env = std::getenv("DDE_TIMEOUT_MS");
    if (env && *env) {
        const auto r = ReadNumber(env);
        if (r.badPos == 0 && r.value >= 1 && r.value <= 3600e3)
            return static_cast<int>(r.value);
    }
    return 10000;
}

bool WaitUntil(const std::function<bool()> &done, int timeoutMs, int pollMs)
{
    if (done())
        return true;
    if (!QCoreApplication::instance() || timeoutMs <= 0)
        return false;

    QEventLoop loop;
    auto check = [&] {
        if (done())
            loop.quit();
    };
    QObject::connect(&TheWaker(), &Waker::wake, &loop, check);
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        if (!done()) {
            ++g_timedOut;
            WakeWaits(); // a wait nested in this one may be waiting for the count
        }
        loop.quit();
    });
    deadline.start(timeoutMs);
    QTimer poll;
    if (pollMs > 0) {
        QObject::connect(&poll, &QTimer::timeout, &loop, check);
        poll.start(pollMs);
    }

    FilterScope scope;
    ++g_waits;
    loop.exec();
    --g_waits;
    return done();
}

void LetPendingThrough()
{
    if (!QCoreApplication::instance())
        return;
    FilterScope scope;
    ++g_waits;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    --g_waits;
}

void WakeWaits()
{
    if (g_waits > 0)
        emit TheWaker().wake();
}

bool Waiting()
{
    return g_waits > 0;
}

int WaitsTimedOut()
{
    return g_timedOut;
}

} // namespace plat::dde

#include "wait.moc"
