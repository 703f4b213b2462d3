#pragma once
// The proxy list: the one store of proxy entries, shown by the manager dialog's list view.
// Rows are entries; columns are host, port, type, verify status, description and verify result;
// the check box (column 0) marks favourites; the score is the row's data value.
#include "proxy/ProxyEndpoint.h"

#include <QAbstractTableModel>
#include <QItemSelectionModel>
#include <QString>

#include <optional>
#include <vector>

class IVerifyCounters;
class LocationLookup;

class ProxyListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColHost = 0, ColPort, ColType, ColStatus, ColDescription, ColResult, ColumnCount };
    enum AddResult { AddRejected = -1, AddDuplicate = 0, AddAdded = 1 };
    enum Role { ScoreRole = Qt::UserRole }; // the row's score, from any column

    // The marker that begins a reserved entry's description.
    static QString ReservedMarker();
    // A row's text of `column` as the view shows it: Text() holds the state, the reserved marker
    // and the site results in the source language (the data that is stored and reported), this
    // gives them in the installed language.
    static QString ShownText(int column, const QString& text);
    // The column's initial width in pixels in the manager's list view.
    static int ColumnWidth(int column);

    // `location` describes entries added without a description by the place of their address;
    // without one such descriptions stay empty. It must outlive the model.
    explicit ProxyListModel(const LocationLookup* location = nullptr, QObject* parent = nullptr);
    ~ProxyListModel() override;

    // Adding and removing entries.
    int AddProxy(const QString& text, bool favourite);
    void RemoveProxy(int index);
    // The same as RemoveProxy on each of the rows (any order; rows out of range are ignored), with
    // one removal per run of adjacent rows: for deleting the selection or many failed proxies.
    void RemoveProxies(QList<int> rows);
    void RemoveSelectedProxies();
    void ClearProxies();
    QString GetProxyText(int index, bool withDescription) const;
    QString GetProxyDescription(int index) const;
    // The proxy of a row as a verification reaches it, its login included; none for a row out of
    // range and for a type no job carries (GOPHER).
    std::optional<ProxyEndpoint> Endpoint(int index) const;
    // Logins: an entry keeps the one its line gave (a later line of the same proxy with a login
    // replaces it). It is no part of the texts or the key and never shows: the host column reads
    // "host (****)" for such an entry.
    bool HasLogin(int index) const;
    // "user:pass" percent-encoded (ProxyLoginText), for the user's list export and the sealed store;
    // empty without a login.
    QString LoginText(int index) const;
    void SetLogin(int index, const QString& user, const QString& password);
    // The sealed form the settings store holds for the entry: that of its login, reused while the
    // login stays (SetLogin forgets it), or one that did not open under this user's key, kept as it
    // is so that the store writes it back for the old key, and never used. It is a remembered
    // value, not part of the entry's state, so a const list takes it too.
    QString SealedLogin(int index) const;
    void SetSealedLogin(int index, const QString& sealed) const;
    bool IsReserved(int index) const;
    void SetReserved(int index, bool on);
    // The three kind commands, applied to every selected entry from the first selected row on.
    void SetSelectedReserved();
    void SetSelectedFavourite();
    void SetSelectedNormal();
    void UpdateStatusText();
    QString StatusText() const;
    // The desktop's proxy, empty for none: while no run goes on the status text ends in
    // ", 使用中:PROXY)".
    void SetProxyInUse(const QString& proxy);

    // Sorting (the manager's header clicks and the end of a verification run).
    void SortList(int column, int directionFlag);
    void MoveRow(int source, int target);
    int SortState(int column) const; // 0 unsorted, 1 after flag 1, 2 after flag 0
    // A header click: flag 1 when the column's state is 0 or 2, flag 0 when it is 1.
    void SortByHeaderClick(int column);

    // Field access by row.
    int Count() const;
    QString Text(int row, int column) const;
    // Host, port and type are the entry's identity and keep the texts AddProxy gave them; the other
    // columns take any text.
    void SetText(int row, int column, const QString& text);
    bool IsChecked(int row) const;
    void SetChecked(int row, bool checked); // runs the check-change rule
    int Score(int row) const;
    void SetScore(int row, int score);
    bool IsSelected(int row) const;
    void SetSelected(int row, bool selected);
    QList<int> SelectedRows() const; // ascending
    QItemSelectionModel* selectionModel() const;

    int FavouriteCount() const;                      // m_favouriteCount
    bool ContainsKey(const QString& proxyKey) const; // m_proxyKeySet

    void SetVerifyCounters(const IVerifyCounters* counters);

    // QAbstractItemModel
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    void proxyAdded();                              // every AddProxy that appended an entry
    void statusTextChanged(const QString& text);    // from UpdateStatusText
    void listSorted(int column, int directionFlag); // every SortList, also one that moved nothing

private:
    void takeSelection(const QItemSelection& ranges, bool selected);
    void markSelectionChanged();
    void syncSelectionModel() const;
    void releaseLargeSelection();
    void setDescription(int row, const QString& description);
    void applyOrder(const std::vector<int>& order);

    struct Impl;
    Impl* d;
};
