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

// Verifications from the manager's buttons, refused with "操作无效" for an empty list, for no
// selection (selected only) and when no destination site is enabled. True when a run started.
bool VerifyAllCommand(ProgramState& state);
bool VerifySelectedCommand(ProgramState& state);
