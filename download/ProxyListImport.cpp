#include "ProxyListImport.h"

#include "proxy/ListFile.h"

ListDownloader::Importer MakeProxyListImporter(ProxyListModel& model, DownloadSettings& settings) {
    return [&model, &settings](const QString& path, bool keepOldList, bool showMessages, bool favourite) {
        return ImportListFile(model, path, keepOldList, showMessages, favourite, &settings,
                              ListFileSource::Download);
    };
}
