/*
 * Runs user commands inside a depth count, catching their errors, and runs deferred work once no
 * command is running. When the outermost command returns, its guard notifies the observers and, if
 * actions are pending, schedules a zero-delay timer whose Drain runs each pending action as a
 * command of its own.
 */
#include "command.h"

#include "geo_error.h"
#include "messages.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <vector>
#include <exception>

namespace plat {
namespace {

int g_depth = 0;
std::deque<std::function<void()>> g_pending;
bool g_scheduled = false;

struct Observer {
    QPointer<QObject> context;
    std::function<void()> action;
};
std::vector<Observer> g_observers;
bool g_notifying = false;

// After the outermost command: the observers, each once (an observer that
// runs a command of its own does not start them again).
void Notify()
{
    if (g_notifying)
        return;
    g_notifying = true;
    // Observers whose context is gone are dropped, and a copy is walked, so one registered while
    // notifying first runs after the next command.
    std::erase_if(g_observers, [](const Observer &o) { return o.context.isNull(); });
    const std::vector<Observer> observers = g_observers;
    for (const Observer &o : observers)
        if (o.context)
            o.action();
    g_notifying = false;
}

void Schedule();

void Drain()
{
    g_scheduled = false;
    while (g_depth == 0 && !g_pending.empty()) {
        auto action = std::move(g_pending.front());
        g_pending.pop_front();
        // Each action runs through RunCommand, so a failure shows an error instead of ending the
        // drain.
        RunCommand(action);
    }
}

void Schedule()
{
    // Without an application no timer can fire; actions wait for RunPendingIdleActions.
    if (g_scheduled || !QCoreApplication::instance())
        return;
    g_scheduled = true;
    QTimer::singleShot(0, QCoreApplication::instance(), [] { Drain(); });
}

struct DepthGuard {
    DepthGuard() { ++g_depth; }
    ~DepthGuard()
    {
        if (--g_depth != 0)
            return;
        Notify();
        if (!g_pending.empty())
            Schedule();
    }
};

} // namespace

bool RunCommand(const std::function<void()> &command, QWidget *parent)
{
    DepthGuard guard;
    try {
        command();
        return true;
    } catch (const GeoError &e) {
        ShowError(QString::fromUtf8(e.what()), parent);
    } catch (const std::bad_alloc &) {
        // Caught ahead of std::exception so running out of memory gets its own fixed message.
        ShowError(QStringLiteral("Недостаточно памяти"), parent);
    } catch (const std::exception &e) {
        ShowError(QString::fromUtf8(e.what()), parent);
    }
    return false;
}

bool RunSilently(const std::function<void()> &command)
{
    DepthGuard guard;
    try {
        command();
        return true;
    } catch (const std::exception &) {
    }
    return false;
}

int CommandDepth()
{
    return g_depth;
}

void WhenIdle(std::function<void()> action)
{
    g_pending.push_back(std::move(action));
    if (g_depth == 0)
        Schedule();
}

void CloseWhenIdle(QWidget *window)
{
    QPointer<QWidget> w(window);
    WhenIdle([w] {
        if (w) {
            w->close();
            // Closing can already delete the window, so the pointer is checked again.
            if (w)
                w->deleteLater();
        }
    });
}

void RunPendingIdleActions()
{
    if (g_depth == 0)
        Drain();
}

void AfterEachCommand(QObject *context, std::function<void()> action)
{
    g_observers.push_back({context, std::move(action)});
}

} // namespace plat
