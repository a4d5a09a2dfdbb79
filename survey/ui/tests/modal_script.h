#pragma once
// Window tests answer the real message boxes and file dialogs of a command
// one after the other, as the user would.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

// Closes a modal widget that the test did not expect.
inline void Dismiss(QWidget *w)
{
    if (auto *dialog = qobject_cast<QDialog *>(w))
        dialog->reject();
    else
        w->close();
}

// Answers modal dialogs one after the other as they come up: each time a
// modal widget is shown, again or for the first time (a dialog object may
// be shown many times), the next step runs on it. A message box is noted by
// its text, any other dialog by its title. A dialog beyond the last step is
// noted as "unexpected: ..." and rejected.
class ModalScript {
public:
    using Step = std::function<void(QWidget *)>;
    explicit ModalScript(std::vector<Step> steps) : steps_(std::move(steps))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start(10);
    }
    const QStringList &Seen() const { return seen_; }
    bool Done() const { return next_ == steps_.size(); }

private:
    void Poll()
    {
        // A dialog that has been hidden is answered again when it comes back.
        std::erase_if(answered_, [](const QPointer<QWidget> &w) { return !w || !w->isVisible(); });
        QWidget *w = QApplication::activeModalWidget();
        if (!w || !w->isVisible())
            return;
        for (const QPointer<QWidget> &a : answered_)
            if (a == w)
                return;
        answered_.emplace_back(w);
        auto *box = qobject_cast<QMessageBox *>(w);
        const QString what = box ? box->text() : w->windowTitle();
        if (next_ == steps_.size()) {
            seen_ << "unexpected: " + what;
            Dismiss(w);
            return;
        }
        seen_ << what;
        // From the event loop, not from the timer: a step may open a dialog
        // of its own (a confirmation), whose loop must find the timer free.
        QTimer::singleShot(0, w, [step = steps_[next_++], w] { step(w); });
    }
    std::vector<Step> steps_;
    size_t next_ = 0;
    QStringList seen_;
    std::vector<QPointer<QWidget>> answered_;
    QTimer timer_;
};

// Steps of a ModalScript as the user takes them: a button of a message box
// pressed, a file name typed into a file dialog and Enter, Esc.
inline ModalScript::Step Press(QMessageBox::StandardButton button)
{
    return [button](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        QAbstractButton *b = box ? box->button(button) : nullptr;
        if (!b) {
            ADD_FAILURE() << "no such button in " << w->windowTitle().toStdString();
            Dismiss(w);
            return;
        }
        QTest::mouseClick(b, Qt::LeftButton);
    };
}
inline ModalScript::Step ChooseFile(const QString &name)
{
    return [name](QWidget *w) {
        auto *edit = w->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (!edit) {
            ADD_FAILURE() << "not the save dialog: " << w->windowTitle().toStdString();
            Dismiss(w);
            return;
        }
        edit->setFocus();
        edit->setText(name);
        QTest::keyClick(edit, Qt::Key_Return);
    };
}
inline ModalScript::Step Escape()
{
    return [](QWidget *w) { QTest::keyClick(w, Qt::Key_Escape); };
}
