#pragma once
// Copies the list, or its selected rows, into FlashGet's proxy list in the current user's
// registry (on Linux the program's own registry store, whose .reg file can be imported where
// FlashGet runs). Asks which rows to export, then says how many it wrote.
#include <QString>

class ProxyListModel;

void ExportToFlashGet(const ProxyListModel& model);

// FlashGet's code for a proxy type ("Type" value), or -1 when FlashGet has none for it.
int FlashGetTypeCode(const QString& type);
