#pragma once
// Proxy list text files: one proxy line per line; lines starting with ";" are comments or the
// directives ";NewVersion:" and ";ProxyList:". The first proxy line must start with a digit.
#include <QString>

class IListUrlSink;
class ProxyListModel;

// Reads the file's proxy lines into the model. keepOldList false replaces the list, but only
// once the file's first proxy line has been accepted. showMessages shows the open failure, the
// rejection and the summary; the new-version notice is shown either way. favourite adds the new
// rows checked. URLs of ";ProxyList:" lines go to urlSink (ignored when it is null). False when
// the file could not be opened or is not a proxy list.
// Where the file came from, for the words of the message that it is no proxy list.
enum class ListFileSource {
    ChosenFile, // a file the user chose: "文件[path]不是代理数据列表文件"
    Download,   // the file a list download wrote: "下载的文件不是代理数据列表文件"
};

// A file whose first data line is refused is refused before it is read whole.
bool ImportListFile(ProxyListModel& model, const QString& path, bool keepOldList, bool showMessages,
                    bool favourite, IListUrlSink* urlSink = nullptr,
                    ListFileSource source = ListFileSource::ChosenFile);

// Writes every row, or only the selected ones, as host:port[@TYPE] followed by CR LF, in UTF-8 (the
// import reads it as it reads a code page 936 list), and reports the count. False (after a message) when the
// file cannot be written.
bool ExportListFile(const ProxyListModel& model, const QString& path, bool selectedOnly);
