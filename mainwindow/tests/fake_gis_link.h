#pragma once
// A scripted GIS for window tests: replies by command text, a log of every
// request, and hooks to hang up in the middle of a request.
#include "mainwindow/gis_link.h"

#include <QHash>
#include <QStringList>
#include <functional>

using namespace geodesy;

class FakeGisLink : public GisLink {
public:
    struct Shared {
        QStringList log;                 // every request, in order; "<connect topic>" for a connection
        QHash<QString, QString> replies; // command -> reply (missing: empty)
        bool answers = true;             // false: nobody listens
        std::function<void(FakeGisLink &, const QString &)> onRequest; // runs while the request "waits"
        bool closed = false;
    };

    explicit FakeGisLink(Shared &shared) : s_(shared) {}

    bool Connect(const QString &service, const QString &topic) override
    {
        s_.log << QStringLiteral("<connect %1 %2>").arg(service, topic);
        connected_ = s_.answers;
        return connected_;
    }
    bool Connected() const override { return connected_; }
    QString Request(const QString &item) override
    {
        s_.log << item;
        if (!connected_)
            return {};
        if (s_.onRequest)
            s_.onRequest(*this, item);
        if (!connected_)
            return {};
        return s_.replies.value(item);
    }
    void Close() override
    {
        connected_ = false;
        s_.closed = true;
    }
    // The GIS ends the conversation.
    void HangUp()
    {
        connected_ = false;
        emit PeerClosed();
    }

private:
    Shared &s_;
    bool connected_ = false;
};
