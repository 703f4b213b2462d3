#pragma once
// The import that follows a successful list download.
#include "ListDownloader.h"

class ProxyListModel;

// Reads the downloaded file into `model` with ImportListFile; the URLs of its ";ProxyList:" lines
// go to the URL list of `settings`. Both must outlive the importer.
ListDownloader::Importer MakeProxyListImporter(ProxyListModel& model, DownloadSettings& settings);
