#pragma once
// A message presenter for tests: every box becomes a line of `log`, its text
// after the prefix of its kind; a null prefix leaves that kind out. Yes/No
// and OK/Cancel questions share the question prefix and are answered with
// `answer` (a question that may be closed unanswered is closed so after
// DismissQuestions); an OK/Cancel line shows its caption first ("caption: text").
#include "platform/messages.h"

#include <QStringList>

namespace plat {

class RecordingPresenter : public MessagePresenter {
public:
    explicit RecordingPresenter(QStringList *log, QString error = QStringLiteral("E:"),
                                QString notice = QStringLiteral("I:"), QString question = QStringLiteral("Q:"),
                                bool answer = true)
        : log_(log), error_(std::move(error)), notice_(std::move(notice)), question_(std::move(question)),
          answer_(answer)
    {
    }
    void critical(QWidget *, const QString &, const QString &text) override { Add(error_, text); }
    void information(QWidget *, const QString &, const QString &text) override { Add(notice_, text); }
    bool confirm(QWidget *, const QString &, const QString &text) override
    {
        Add(question_, text);
        return answer_;
    }
    Reply confirmOrDismiss(QWidget *, const QString &, const QString &text) override
    {
        Add(question_, text);
        return dismiss_ ? Reply::Dismissed : answer_ ? Reply::Yes : Reply::No;
    }
    bool okCancel(QWidget *, const QString &caption, const QString &text) override
    {
        Add(question_, caption + QStringLiteral(": ") + text);
        return answer_;
    }

    // The user closes every question that can be closed unanswered.
    void DismissQuestions() { dismiss_ = true; }

private:
    void Add(const QString &prefix, const QString &text)
    {
        if (!prefix.isNull())
            *log_ << prefix + text;
    }
    QStringList *log_;
    QString error_, notice_, question_;
    bool answer_;
    bool dismiss_ = false;
};

} // namespace plat
