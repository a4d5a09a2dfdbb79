#pragma once
// Helpers of the window tests: a recording message presenter and a way to
// act inside a modal dialog once it is up.
#include "platform/testing/recording_presenter.h"
#include "platform/messages.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QStringList>
#include <QTimer>
#include <functional>

struct RecordingPresenter : plat::RecordingPresenter {
    explicit RecordingPresenter(QStringList *l) : plat::RecordingPresenter(l, "", "I:", "Q:") {}
};

// Runs `action` on the active modal dialog as soon as one is shown.
inline void WhenModal(std::function<void(QWidget *)> action)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            action(w);
        }
    });
    timer->start();
}

// Types text into a widget character by character, as key presses carrying
// the text (any script, unlike QTest::keyClicks).
inline void TypeText(QWidget *w, const QString &text)
{
    for (QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &release);
    }
}
