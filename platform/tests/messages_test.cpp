// The message boxes as a user meets them: Qt's real boxes and dialogs, with
// Qt's own texts in Russian.
#include "platform/messages.h"
#include "platform/testing/recording_presenter.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

using namespace plat;

namespace {

// Runs `act` on the modal dialog once it is up (the box runs its own loop).
template <class Dialog, class Fn>
void WhenUp(Fn act)
{
    // The single shot is queued before the box opens, so it fires from inside the box's own event
    // loop, while the box is the active modal widget.
    QTimer::singleShot(0, [act] {
        auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        // An ASSERT here only leaves this lambda; the failure is still recorded for the test.
        ASSERT_NE(dialog, nullptr);
        act(*dialog);
    });
}

class MessagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetAppTitle(QStringLiteral("Zurazudu"));
        // The tests read Qt's button and label texts, so Qt's Russian translation has to be in
        // place; setup stops if the install reports false.
        ASSERT_TRUE(InstallQtRussian());
    }
    void TearDown() override { SetMessagePresenter(nullptr); }
};

TEST_F(MessagesTest, OkCancelQuestionCarriesItsOwnCaptionAndRussianButtons)
{
    SetMessagePresenter(nullptr); // Qt's boxes
    for (const bool ok : {true, false}) {
        QString title, text, okText, cancelText;
        // The texts are read before the click, while the box still exists.
        WhenUp<QMessageBox>([&, ok](QMessageBox &box) {
            title = box.windowTitle();
            text = box.text();
            okText = box.button(QMessageBox::Ok)->text();
            cancelText = box.button(QMessageBox::Cancel)->text();
            QTest::mouseClick(box.button(ok ? QMessageBox::Ok : QMessageBox::Cancel), Qt::LeftButton);
        });
        // The caption argument becomes the window title and the question becomes the text, as the
        // checks below confirm.
        EXPECT_EQ(AskOkCancel(QStringLiteral("Определить пересечением?"), QStringLiteral("Концы не совпадают")), ok);
        EXPECT_EQ(title, QStringLiteral("Концы не совпадают"));
        EXPECT_EQ(text, QStringLiteral("Определить пересечением?"));
        // remove('&') drops mnemonic markers, which a translation may put into a button text.
        EXPECT_EQ(okText.remove('&'), QStringLiteral("OK"));
        EXPECT_EQ(cancelText.remove('&'), QStringLiteral("Отмена"));
    }
}

TEST_F(MessagesTest, EscAndTheCloseBoxLeaveOnlyTheQuestionAnsweredByAButtonUp)
{
    SetMessagePresenter(nullptr); // Qt's boxes
    const QString question = QStringLiteral("Сохранить изменения?");
    // Esc as the user presses it, where the keys go: the focused button,
    // which passes it on to the box.
    const auto escape = [](QMessageBox &box) {
        // Falls back to the box itself when nothing in it has focus.
        QTest::keyClick(box.focusWidget() ? box.focusWidget() : &box, Qt::Key_Escape);
    };
    // The close box: what the window manager asks of the box's window.
    const auto closeBox = [](QMessageBox &box) { box.windowHandle()->close(); };
    // Builds a first try that answers at once with the given button.
    const auto press = [](QMessageBox::StandardButton button) {
        return [button](QMessageBox &box) { QTest::mouseClick(box.button(button), Qt::LeftButton); };
    };
    // The questions, each answer as a Reply.
    const auto byButton = [](const QString &q) { return AskYesNoByButton(q) ? Reply::Yes : Reply::No; };
    const auto plain = [](const QString &q) { return AskYesNo(q) ? Reply::Yes : Reply::No; };
    const auto orDismiss = [](const QString &q) { return AskYesNoOrDismiss(q); };
    struct Case {
        const char *what;
        std::function<Reply(const QString &)> ask;
        std::function<void(QMessageBox &)> first; // what the user tries first
        QMessageBox::StandardButton then;         // pressed when the box is still up
        bool stays;                               // the box is still up after the try
        Reply answer;
    };
    // A question answered by button only keeps its box up after Esc or the close box until Да or
    // Нет is pressed; a plain question takes either of them as Нет; a question that may be
    // dismissed returns Dismissed for them.
    const Case cases[] = {
        {"by button: Esc, then Да", byButton, escape, QMessageBox::Yes, true, Reply::Yes},
        {"by button: Esc, then Нет", byButton, escape, QMessageBox::No, true, Reply::No},
        {"by button: the close box, then Да", byButton, closeBox, QMessageBox::Yes, true, Reply::Yes},
        {"by button: the close box, then Нет", byButton, closeBox, QMessageBox::No, true, Reply::No},
        {"any other question: Esc answers Нет", plain, escape, QMessageBox::Yes, false, Reply::No},
        {"any other question: the close box answers Нет", plain, closeBox, QMessageBox::Yes, false, Reply::No},
        {"may be dismissed: Esc closes it unanswered", orDismiss, escape, QMessageBox::Yes, false, Reply::Dismissed},
        {"may be dismissed: the close box closes it unanswered", orDismiss, closeBox, QMessageBox::Yes, false,
         Reply::Dismissed},
        {"may be dismissed: Да", orDismiss, press(QMessageBox::Yes), QMessageBox::Yes, false, Reply::Yes},
        {"may be dismissed: Нет", orDismiss, press(QMessageBox::No), QMessageBox::Yes, false, Reply::No},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        bool stayed = false;
        QString yes, no;
        WhenUp<QMessageBox>([&](QMessageBox &box) {
            yes = box.button(QMessageBox::Yes)->text().remove('&');
            no = box.button(QMessageBox::No)->text().remove('&');
            c.first(box);
            // Whether the box is still up after the first try decides if the fallback button is
            // pressed; without that press, a box that ignored Esc would never be answered.
            stayed = box.isVisible();
            if (stayed)
                QTest::mouseClick(box.button(c.then), Qt::LeftButton);
        });
        // ask opens the box and blocks in its loop, where the queued lambda answers it.
        EXPECT_EQ(c.ask(question), c.answer);
        EXPECT_EQ(stayed, c.stays);
        // The button texts are checked for every kind of question, not only once.
        EXPECT_EQ(yes, QStringLiteral("Да"));
        EXPECT_EQ(no, QStringLiteral("Нет"));
    }
}

TEST_F(MessagesTest, FileDialogSpeaksRussianAndATranslationIsInstalledOnce)
{
    // A second call finds Russian in place and adds nothing.
    EXPECT_TRUE(InstallQtRussian());
    // Qt's own dialog rather than the platform's, so child widgets such as lookInLabel exist to be
    // read.
    QFileDialog dialog(nullptr, QString(), QDir::tempPath());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    QString look, accept;
    WhenUp<QFileDialog>([&](QFileDialog &d) {
        if (auto *l = d.findChild<QLabel *>(QStringLiteral("lookInLabel")))
            look = l->text();
        if (auto *box = d.findChild<QDialogButtonBox *>())
            accept = box->button(QDialogButtonBox::Open)->text();
        // Rejecting ends exec() below; the test only reads texts.
        d.reject();
    });
    dialog.exec();
    EXPECT_EQ(look.remove('&'), QStringLiteral("Перейти к:"));
    EXPECT_EQ(accept.remove('&'), QStringLiteral("Открыть"));
}

TEST(RecordingPresenterTest, AnswersEveryQuestionAndLogsTheCaption)
{
    QStringList log;
    // With answer false, every Yes/No and OK/Cancel question is answered no, so each call below
    // returns false or Reply::No.
    auto recorder = std::make_unique<RecordingPresenter>(&log, "E:", "I:", "Q:", false);
    // A reference kept before the presenter is moved away, so DismissQuestions can still be
    // reached while the presenter is installed.
    RecordingPresenter &r = *recorder;
    SetMessagePresenter(std::move(recorder));
    EXPECT_FALSE(AskOkCancel(QStringLiteral("Определить пересечением?"), QStringLiteral("Концы не совпадают")));
    EXPECT_FALSE(AskYesNo(QStringLiteral("Изменить все объекты?")));
    EXPECT_EQ(AskYesNoOrDismiss(QStringLiteral("Изменить все объекты?")), Reply::No);
    // Dismissing touches only the questions that can be dismissed.
    r.DismissQuestions();
    EXPECT_EQ(AskYesNoOrDismiss(QStringLiteral("Изменить все объекты?")), Reply::Dismissed);
    // The question answered by button ignores dismissing and still gets the answer no.
    EXPECT_FALSE(AskYesNoByButton(QStringLiteral("Сохранить изменения?")));
    // Removed before the check, so the next test starts without this presenter.
    SetMessagePresenter(nullptr);
    // Only the OK/Cancel line carries its caption, before a colon; the Yes/No lines hold only
    // their text.
    EXPECT_EQ(log, (QStringList{"Q:Концы не совпадают: Определить пересечением?", "Q:Изменить все объекты?",
                                "Q:Изменить все объекты?", "Q:Изменить все объекты?", "Q:Сохранить изменения?"}));
}

} // namespace

int main(int argc, char **argv)
{
    // Qt's message boxes and file dialog need a QApplication before any test runs.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
