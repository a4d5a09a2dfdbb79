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
