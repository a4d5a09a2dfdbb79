#pragma once
// A message presenter for tests: every box becomes a line of `log`, its text
// after the prefix of its kind; a null prefix leaves that kind out. Yes/No
// and OK/Cancel questions share the question prefix and are answered with
// `answer`; an OK/Cancel line shows its caption first ("caption: text").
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
    bool okCancel(QWidget *, const QString &caption, const QString &text) override
    {
        Add(question_, caption + QStringLiteral(": ") + text);
        return answer_;
    }

private:
    void Add(const QString &prefix, const QString &text)
    {
        if (!prefix.isNull())
            *log_ << prefix + text;
    }
    QStringList *log_;
    QString error_, notice_, question_;
    bool answer_;
};

} // namespace plat
