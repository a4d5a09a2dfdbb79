#pragma once
// Every message box of the programs goes through one presenter that tests replace
// with a recording one.
#include <QString>
#include <memory>

class QWidget;

namespace plat {

// How a Yes/No question that may be closed unanswered was left.
enum class Reply { Yes, No, Dismissed };

class MessagePresenter {
public:
    virtual ~MessagePresenter() = default;
    // Error box: error icon, titled with the application title.
    virtual void critical(QWidget *parent, const QString &title, const QString &text) = 0;
    // Plain notice.
    virtual void information(QWidget *parent, const QString &title, const QString &text) = 0;
    // Yes/No question; true for Yes.
    virtual bool confirm(QWidget *parent, const QString &title, const QString &text) = 0;
    // Yes/No question that only its buttons answer: Esc and the close box
    // leave it on screen, where confirm takes them for No. true for Yes.
    // Presenters without boxes answer it as confirm does.
    virtual bool confirmByButton(QWidget *parent, const QString &title, const QString &text)
    {
        return confirm(parent, title, text);
    }
    // Yes/No question that Esc and the close box close unanswered
    // (Dismissed), where confirm takes them for No. Presenters without boxes
    // answer it as confirm does.
    virtual Reply confirmOrDismiss(QWidget *parent, const QString &title, const QString &text)
    {
        return confirm(parent, title, text) ? Reply::Yes : Reply::No;
    }
    // OK/Cancel question under a caption of its own; true for OK. Presenters
    // that only record errors may leave it: it answers Cancel.
    virtual bool okCancel(QWidget * /*parent*/, const QString & /*caption*/, const QString & /*text*/)
    {
        return false;
    }
};

// Qt message boxes.
class BoxPresenter : public MessagePresenter {
public:
    void critical(QWidget *parent, const QString &title, const QString &text) override;
    void information(QWidget *parent, const QString &title, const QString &text) override;
    bool confirm(QWidget *parent, const QString &title, const QString &text) override;
    bool confirmByButton(QWidget *parent, const QString &title, const QString &text) override;
    Reply confirmOrDismiss(QWidget *parent, const QString &title, const QString &text) override;
    bool okCancel(QWidget *parent, const QString &caption, const QString &text) override;
};

// Installs a presenter (nullptr restores the message boxes) and returns the previous one.
std::unique_ptr<MessagePresenter> SetMessagePresenter(std::unique_ptr<MessagePresenter> presenter);
MessagePresenter &Presenter();

// The application title every error box carries ("Zurazudu" for the main program).
void SetAppTitle(const QString &title);
QString AppTitle();

// The error text as shown: followed by a full stop unless it ends with one.
QString ErrorBoxText(const QString &message);

void ShowError(const QString &message, QWidget *parent = nullptr);
void ShowMessage(const QString &message, QWidget *parent = nullptr);
bool AskYesNo(const QString &message, QWidget *parent = nullptr);
// A Yes/No question that Esc and the close box do not answer.
bool AskYesNoByButton(const QString &message, QWidget *parent = nullptr);
// A Yes/No question that Esc and the close box close with neither answer.
Reply AskYesNoOrDismiss(const QString &message, QWidget *parent = nullptr);
// An OK/Cancel question titled `caption` instead of the application title.
bool AskOkCancel(const QString &message, const QString &caption, QWidget *parent = nullptr);

// Qt's own dialogs and message-box buttons in Russian: installs Qt's Russian
// translation (qtbase_ru) into the application unless one is in place already
// (a host application may have loaded its own), whatever the locale, and the
// Russian texts it lacks (InstallRussianDialogs). Needs the application
// object; true when Qt's texts are Russian afterwards.
bool InstallQtRussian();

} // namespace plat
