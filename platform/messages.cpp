/*
 * Shows errors, notices and questions through one replaceable presenter whose default draws Qt
 * message boxes, titled with the stored application title. Every public call goes through
 * Presenter(), so a presenter installed with SetMessagePresenter takes over all of them. A Yes/No
 * box subclass makes Esc and the close box answer nothing. InstallQtRussian loads Qt's Russian
 * translation when the standard buttons are not already translated.
 */
#include "messages.h"

#include "russian_dialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTranslator>

namespace plat {
namespace {
// Empty until Presenter() first runs or a presenter is set; owns the presenter.
std::unique_ptr<MessagePresenter> g_presenter;
QString g_title;

// A Yes/No box whose Esc and close box, which QMessageBox takes for its
// escape button (No), answer nothing: either they do nothing and only the
// buttons close the box, or they close it with no button clicked.
class YesNoBox : public QMessageBox {
public:
    enum class Unanswered { StaysUp, Closes };
    YesNoBox(QWidget *parent, const QString &title, const QString &text, Unanswered unanswered)
        : QMessageBox(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent),
          unanswered_(unanswered)
    {
    }
    Reply Ask()
    {
        exec();
        // After reject() no button was clicked, so clickedButton() matches neither and the box
        // counts as dismissed.
        if (clickedButton() == button(QMessageBox::Yes))
            return Reply::Yes;
        if (clickedButton() == button(QMessageBox::No))
            return Reply::No;
        return Reply::Dismissed;
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->matches(QKeySequence::Cancel)) {
            if (unanswered_ == Unanswered::Closes)
                reject();
            return; // taken, so it reaches no window below either
        }
        QMessageBox::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent *event) override
    {
        if (unanswered_ == Unanswered::Closes)
            QDialog::closeEvent(event); // past QMessageBox, which would click No
        else
            event->ignore();
    }

private:
    Unanswered unanswered_;
};
} // namespace

void BoxPresenter::critical(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox::critical(parent, title, text);
}

void BoxPresenter::information(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox::information(parent, title, text);
}

bool BoxPresenter::confirm(QWidget *parent, const QString &title, const QString &text)
{
    // Any answer other than Yes, including Esc, gives false.
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

bool BoxPresenter::confirmByButton(QWidget *parent, const QString &title, const QString &text)
{
    return YesNoBox(parent, title, text, YesNoBox::Unanswered::StaysUp).Ask() == Reply::Yes;
}

Reply BoxPresenter::confirmOrDismiss(QWidget *parent, const QString &title, const QString &text)
{
    return YesNoBox(parent, title, text, YesNoBox::Unanswered::Closes).Ask();
}

bool BoxPresenter::okCancel(QWidget *parent, const QString &caption, const QString &text)
{
    // Ok is the default button, so Enter confirms.
    return QMessageBox::question(parent, caption, text, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok) ==
           QMessageBox::Ok;
}

std::unique_ptr<MessagePresenter> SetMessagePresenter(std::unique_ptr<MessagePresenter> presenter)
{
    // Hands back the previous presenter, possibly null, so the caller can put it back later;
    // passing null makes Presenter() build a fresh BoxPresenter.
    auto old = std::move(g_presenter);
    g_presenter = std::move(presenter);
    return old;
}

MessagePresenter &Presenter()
{
    if (!g_presenter)
        g_presenter = std::make_unique<BoxPresenter>();
    return *g_presenter;
}

void SetAppTitle(const QString &title)
{
    g_title = title;
    // Before the application object exists only the stored title changes.
    if (qApp)
        QApplication::setApplicationName(title);
}

QString AppTitle()
{
    return g_title;
}

QString ErrorBoxText(const QString &message)
{
    // Adds a final period once: "Disk full" becomes "Disk full.", while text already ending in a
    // period is kept.
    if (message.endsWith(QLatin1Char('.')))
        return message;
    return message + QLatin1Char('.');
}

void ShowError(const QString &message, QWidget *parent)
{
    Presenter().critical(parent, AppTitle(), ErrorBoxText(message));
}

void ShowMessage(const QString &message, QWidget *parent)
{
    Presenter().information(parent, AppTitle(), message);
}

bool AskYesNo(const QString &message, QWidget *parent)
{
    return Presenter().confirm(parent, AppTitle(), message);
}

bool AskYesNoByButton(const QString &message, QWidget *parent)
{
    return Presenter().confirmByButton(parent, AppTitle(), message);
}

Reply AskYesNoOrDismiss(const QString &message, QWidget *parent)
{
    return Presenter().confirmOrDismiss(parent, AppTitle(), message);
}

bool AskOkCancel(const QString &message, const QString &caption, QWidget *parent)
{
    // Unlike the other boxes this one takes its caption from the caller, not from AppTitle().
    return Presenter().okCancel(parent, caption, message);
}

namespace {
// Qt names its standard buttons through this context; a translation in place
// gives "Cancel" another text.
bool QtSpeaksRussian()
{
    return QCoreApplication::translate("QPlatformTheme", "Cancel") != QLatin1String("Cancel");
}
} // namespace

bool InstallQtRussian()
{
    // Without an application object there is nothing to translate into, so false.
    if (!QCoreApplication::instance())
        return false;
    // Runs before the check below, so it happens even when Qt is already translated.
    InstallRussianDialogs();
    if (QtSpeaksRussian())
        return true;
    // The translator belongs to the application object, so it outlives a
    // library that installed it and is unloaded.
    auto *translator = new QTranslator(QCoreApplication::instance());
    // Fails when qtbase_ru is not in Qt's translations folder or cannot be installed; the
    // translator is then deleted and nothing changes.
    if (!translator->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    // Checks again, since a loaded file might not translate the Cancel button.
    return QtSpeaksRussian();
}

} // namespace plat
