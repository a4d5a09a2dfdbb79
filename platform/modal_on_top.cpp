#include "modal_on_top.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace plat {
namespace {

const char kName[] = "plat::ModalOnTop";

class ModalOnTop : public QObject {
public:
    explicit ModalOnTop(QObject *parent) : QObject(parent) { setObjectName(QLatin1String(kName)); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Show comes after the native window has been made and before it is
        // mapped, so the window manager sees the hint when it places the dialog.
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            if (w->isWindow() && w->isModal() && !(w->windowFlags() & Qt::WindowStaysOnTopHint))
                Lift(w);
        }
        return false;
    }

private:
    static void Lift(QWidget *w)
    {
        // QWidget::setWindowFlags would make the native window anew in the
        // middle of showing it: the widget keeps its flags in step, and the
        // native window gets the hint directly.
        w->overrideWindowFlags(w->windowFlags() | Qt::WindowStaysOnTopHint);
        if (QWindow *window = w->windowHandle())
            window->setFlags(window->flags() | Qt::WindowStaysOnTopHint);
    }
};

} // namespace

void KeepModalDialogsOnTop()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || app->findChild<QObject *>(QLatin1String(kName), Qt::FindDirectChildrenOnly))
        return;
    app->installEventFilter(new ModalOnTop(app));
}

} // namespace plat
