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
    QTimer::singleShot(0, [act] {
        auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        act(*dialog);
    });
}

class MessagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetAppTitle(QStringLiteral("Zurazudu"));
        ASSERT_TRUE(InstallQtRussian());
    }
    void TearDown() override { SetMessagePresenter(nullptr); }
};

TEST_F(MessagesTest, OkCancelQuestionCarriesItsOwnCaptionAndRussianButtons)
{
    SetMessagePresenter(nullptr); // Qt's boxes
    for (const bool ok : {true, false}) {
        QString title, text, okText, cancelText;
        WhenUp<QMessageBox>([&, ok](QMessageBox &box) {
            title = box.windowTitle();
            text = box.text();
            okText = box.button(QMessageBox::Ok)->text();
            cancelText = box.button(QMessageBox::Cancel)->text();
            QTest::mouseClick(box.button(ok ? QMessageBox::Ok : QMessageBox::Cancel), Qt::LeftButton);
        });
        EXPECT_EQ(AskOkCancel(QStringLiteral("Определить пересечением?"), QStringLiteral("Концы не совпадают")), ok);
        EXPECT_EQ(title, QStringLiteral("Концы не совпадают"));
        EXPECT_EQ(text, QStringLiteral("Определить пересечением?"));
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
        QTest::keyClick(box.focusWidget() ? box.focusWidget() : &box, Qt::Key_Escape);
    };
    // The close box: what the window manager asks of the box's window.
    const auto closeBox = [](QMessageBox &box) { box.windowHandle()->close(); };
    struct Case {
        const char *what;
        bool byButton;                            // AskYesNoByButton, else AskYesNo
        std::function<void(QMessageBox &)> first; // what the user tries first
        QMessageBox::StandardButton then;         // pressed when the box is still up
        bool stays;                               // the box is still up after the try
        bool answer;
    };
    const Case cases[] = {
        {"by button: Esc, then Да", true, escape, QMessageBox::Yes, true, true},
        {"by button: Esc, then Нет", true, escape, QMessageBox::No, true, false},
        {"by button: the close box, then Да", true, closeBox, QMessageBox::Yes, true, true},
        {"by button: the close box, then Нет", true, closeBox, QMessageBox::No, true, false},
        {"any other question: Esc answers Нет", false, escape, QMessageBox::Yes, false, false},
        {"any other question: the close box answers Нет", false, closeBox, QMessageBox::Yes, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        bool stayed = false;
        QString yes, no;
        WhenUp<QMessageBox>([&](QMessageBox &box) {
            yes = box.button(QMessageBox::Yes)->text().remove('&');
            no = box.button(QMessageBox::No)->text().remove('&');
            c.first(box);
            stayed = box.isVisible();
            if (stayed)
                QTest::mouseClick(box.button(c.then), Qt::LeftButton);
        });
        EXPECT_EQ(c.byButton ? AskYesNoByButton(question) : AskYesNo(question), c.answer);
        EXPECT_EQ(stayed, c.stays);
        EXPECT_EQ(yes, QStringLiteral("Да"));
        EXPECT_EQ(no, QStringLiteral("Нет"));
    }
}

TEST_F(MessagesTest, FileDialogSpeaksRussianAndATranslationIsInstalledOnce)
{
    // A second call finds Russian in place and adds nothing.
    EXPECT_TRUE(InstallQtRussian());
    QFileDialog dialog(nullptr, QString(), QDir::tempPath());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    QString look, accept;
    WhenUp<QFileDialog>([&](QFileDialog &d) {
        if (auto *l = d.findChild<QLabel *>(QStringLiteral("lookInLabel")))
            look = l->text();
        if (auto *box = d.findChild<QDialogButtonBox *>())
            accept = box->button(QDialogButtonBox::Open)->text();
        d.reject();
    });
    dialog.exec();
    EXPECT_EQ(look.remove('&'), QStringLiteral("Перейти к:"));
    EXPECT_EQ(accept.remove('&'), QStringLiteral("Открыть"));
}

TEST(RecordingPresenterTest, AnswersBothQuestionsAndLogsTheCaption)
{
    QStringList log;
    SetMessagePresenter(std::make_unique<RecordingPresenter>(&log, "E:", "I:", "Q:", false));
    EXPECT_FALSE(AskOkCancel(QStringLiteral("Определить пересечением?"), QStringLiteral("Концы не совпадают")));
    EXPECT_FALSE(AskYesNo(QStringLiteral("Изменить все объекты?")));
    SetMessagePresenter(nullptr);
    EXPECT_EQ(log, (QStringList{"Q:Концы не совпадают: Определить пересечением?", "Q:Изменить все объекты?"}));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
