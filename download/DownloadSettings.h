#pragma once
// The download settings: where lists are downloaded from, when, and what happens to the proxies
// they bring. The download settings dialog edits these members; the downloads read them directly.
// Stored in the registry section "Download Settings".
#include "proxy/IListUrlSink.h"

#include <QString>
#include <QStringList>

class DownloadSettings : public IListUrlSink {
public:
    // The address downloads fetch.
    QString m_listUrl;
    // Download at start-up and then every m_interval hours (0 counts as 1).
    bool m_autoDownload = false;
    int m_interval = 0; // 0..2400, checked by the dialog; stored values are taken as they are
    // Proxies added by a download become favourites.
    bool m_favourite = false;
    // A download adds to the list (true) or replaces it (false).
    bool m_keepOldList = true;
    // The addresses the user can choose from, in order, without two that differ only in letter
    // case: the offered addresses (the built-in one first), the stored list URL, the stored
    // entries, then those added while the program runs. Not sorted.
    QStringList m_urlList;
    // Entries last read or written as numbered values.
    int m_urlCount = 0;

    // A public list of HTTP proxies; http://<host>/proxy/proxy_update/proxy.txt when "Built-in Proxy
    // List Host" names a list server of the program's own.
    static QString BuiltInListUrl();
    // The addresses the list offers before anything is stored: the built-in one, then a few other
    // public lists of HTTP proxies.
    static QStringList OfferedListUrls();

    // Reads the section into the members. The URL list keeps what it holds and gains what is
    // missing, so that loading again (a cancelled dialog) appends nothing twice.
    void LoadDownloadSettings();
    // Writes the members and the whole URL list into the section.
    void SaveDownloadSettings();

    // True when the URL list holds an entry equal to `url` without regard to case.
    bool ContainsListUrl(const QString& url) const;
    // Appends `url` unless ContainsListUrl; true when it was appended. Kept in memory only: the
    // list is stored on the next SaveDownloadSettings.
    bool AddListUrl(const QString& url);

    // IListUrlSink, for ";ProxyList:" lines of imported list files.
    QStringList ListUrls() const override { return m_urlList; }
    void AppendListUrl(const QString& url) override { AddListUrl(url); }
};
