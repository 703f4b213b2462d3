#pragma once
// The URL list of the download settings, as the list file import sees it: a ";ProxyList:" line
// appends its URL at the end unless an entry equal to it without regard to case is there. The
// importer makes that check, so an implementation only lists and appends.
#include <QString>
#include <QStringList>

class IListUrlSink {
public:
    virtual ~IListUrlSink() = default;
    virtual QStringList ListUrls() const = 0;
    virtual void AppendListUrl(const QString& url) = 0;
};
