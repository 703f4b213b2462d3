#pragma once
// Proxy list text files: one proxy line per line, in any form ReadProxyLine reads; lines starting
// with ";" are comments or the directives ";NewVersion:" and ";ProxyList:", lines starting with "#"
// or "//" comments. A file is no list when none of its first data lines reads as a proxy.
#include <QString>

class IListUrlSink;
class ProxyListModel;

// Reads the file's proxy lines into the model. keepOldList false replaces the list, but only
// once a line of the file has read as a proxy. showMessages shows the open failure, the
// rejection and the summary; the new-version notice is shown either way. favourite adds the new
// rows checked. URLs of ";ProxyList:" lines go to urlSink (ignored when it is null). False when
// the file could not be opened or is not a proxy list.
// Where the file came from, for the words of the message that it is no proxy list.
enum class ListFileSource {
    ChosenFile, // a file the user chose: "文件[path]不是代理数据列表文件"
    Download,   // the file a list download wrote: "下载的文件不是代理数据列表文件"
};

// A file that is no list is refused before it is read whole.
bool ImportListFile(ProxyListModel& model, const QString& path, bool keepOldList, bool showMessages,
                    bool favourite, IListUrlSink* urlSink = nullptr,
                    ListFileSource source = ListFileSource::ChosenFile);

// Writes every row, or only the selected ones, as host:port[@TYPE] followed by CR LF, in UTF-8 (the
// import reads it as it reads a code page 936 list), and reports the count. A row with a login is
// written "user:pass@host:port[@TYPE]" (percent-encoded, ProxyLoginText): the file is the user's. False
// (after a message) when the file cannot be written.
bool ExportListFile(const ProxyListModel& model, const QString& path, bool selectedOnly);

// The row as the export writes it, without the line end: "host:port[@TYPE]", after "user:pass@"
// for a row with a login.
QString ListFileLine(const ProxyListModel& model, int row);
