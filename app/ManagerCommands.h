#pragma once
// The list commands of the proxy manager, without a window: deleting the selection, importing and
// exporting list files, and starting a verification with its refusals. Questions and refusals go
// through ShowMessageBox, file choices through ShowFileDialog; the dialog only calls these.
#include <QString>

class ProgramState;
class ProxyListModel;

// The filter of the list file dialogs: text files, then all files.
QString ListFileFilter();

// Asks "您确定要删除这些代理网站？" and removes every selected row on Yes. Nothing happens without
// a selection. True when rows were removed.
bool DeleteSelectedProxies(ProxyListModel& model);

// An open dialog for a list file, then its import (the old list kept, messages shown, new rows
// normal); ";ProxyList:" lines go to the download settings' URL list. False when cancelled.
bool ImportListFileCommand(ProgramState& state);

// The selected rows or the whole list (asked with Yes/No/Cancel) into a file chosen in a save
// dialog that proposes "ProxyLst.txt". Refused with a message for an empty list. False when
// nothing was written.
bool ExportListFileCommand(const ProxyListModel& model);

// Where proxy text handed to the program came from, for the first words of its summary.
enum class ProxyTextSource {
    Drop,  // dragged onto the floating window: "拖动进来的代理共N条，其中…"
    Paste, // pasted into the manager's list: "粘贴进来的代理共N条，其中…"
};

struct ProxyTextCounts {
    int lines = 0;
    int added = 0;
    int duplicates = 0;
    int errors = 0;
};

// Adds every line of the text as the user typed it in (blank and comment lines passed over).
ProxyTextCounts AddProxyLines(ProxyListModel& model, const QString& text);
// Says how many lines were added, were already there or were no proxy.
void ShowAddedSummary(const ProxyTextCounts& counts, ProxyTextSource source);
// Both, one after the other.
void AddProxyText(ProxyListModel& model, const QString& text, ProxyTextSource source);

// The selected rows as list-file lines (ListFileLine), each ended by a line feed: what Ctrl+C in
// the list copies. Empty without a selection.
QString SelectedProxyLines(const ProxyListModel& model);

// Verifications from the manager's buttons, refused with "操作无效" for an empty list, for no
// selection (selected only) and when no destination site is enabled. True when a run started.
bool VerifyAllCommand(ProgramState& state);
bool VerifySelectedCommand(ProgramState& state);
