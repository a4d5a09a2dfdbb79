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
    // Events delivered during waits: a pass over the pending events that
    // delivers none found nothing waiting.
    unsigned long long delivered = 0;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (depth == 0)
            return false;
        ++delivered;
        if (!IsUserInput(event->type()))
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

// At most so many passes over the pending events before a limit is judged:
// enough for a frame to be read, handled and answered, and for a handler
// that ran late to have its answer taken, however many frames wait.
constexpr int kDrainPasses = 1000;

// Lets the events already waiting run, pass by pass, until `done` holds or a
// pass finds nothing to deliver. Runs inside a wait's filter scope.
void Drain(const std::function<bool()> &done)
{
    InputFilter *filter = TheFilter();
    if (!filter)
        return;
    for (int pass = 0; pass < kDrainPasses && !done(); ++pass) {
        const unsigned long long before = filter->delivered;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (filter->delivered == before)
            break;
    }
}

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
    bool expired = false;
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        if (!done()) {
            expired = true;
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
    // A limit that ran out while a handler on this thread held the loop up
    // (or just before what was waiting could run) is judged once the events
    // already waiting have been handled.
    if (expired && !done())
        Drain(done);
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

int WaitDepth()
{
    return g_waits;
}

int WaitsTimedOut()
{
    return g_timedOut;
}

} // namespace plat::dde

#include "wait.moc"
