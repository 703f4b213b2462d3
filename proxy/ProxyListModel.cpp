#include "proxy/ProxyListModel.h"

#include "proxy/IVerifyCounters.h"
#include "proxy/LocationLookup.h"
#include "proxy/NaturalCompare.h"
#include "proxy/ProxyParser.h"
#include "res/StringTable.h"
#include "util/TextRules.h"

#include <QCoreApplication>
#include <QHash>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <memory>
#include <numeric>
#include <vector>

namespace {

// The rows hold the source texts of the state and the reserved marker (the list's data, which the
// store and the command line read); the view is shown them in the installed language.
const QString kNotVerified = LoadResSourceString(IDS_NOT_VERIFIED);
const QString kReservedMarker = LoadResSourceString(IDS_RESERVED_MARKER);
// What the host column shows of a login: after the host, so that a narrow column still shows which
// proxy it is, and the same for every login, so that not even its length shows.
const QString kMaskedLogin = QStringLiteral(" (****)");
const char* const kLoginToolTip = QT_TRANSLATE_NOOP("ProxyListModel", "此代理需要登录，用户名和密码已隐藏");

// Fills the "%d" fields of a string-table text in order.
QString formatCounts(const QString& format, std::initializer_list<int> values) {
    QString text = format;
    qsizetype from = 0;
    for (int value : values) {
        const qsizetype at = text.indexOf(QStringLiteral("%d"), from);
        if (at < 0)
            break;
        const QString number = QString::number(value);
        text.replace(at, 2, number);
        from = at + number.size();
    }
    return text;
}

struct ColumnInfo {
    const char* header;
    int width;
};

constexpr std::array<ColumnInfo, ProxyListModel::ColumnCount> kColumns = {{
    {QT_TRANSLATE_NOOP("ProxyListModel", "代理服务器地址"), 115},
    {QT_TRANSLATE_NOOP("ProxyListModel", "端口"), 45},
    {QT_TRANSLATE_NOOP("ProxyListModel", "类型"), 50},
    {QT_TRANSLATE_NOOP("ProxyListModel", "验证状态"), 100},
    {QT_TRANSLATE_NOOP("ProxyListModel", "说明"), 100},
    {QT_TRANSLATE_NOOP("ProxyListModel", "验证结果"), 300},
}};

QString translated(const char* context, QStringView source) {
    return QCoreApplication::translate(context, source.toUtf8().constData());
}

// A row's verify result, "[score]" and one text per site, each ending in ';' ("未验证;", "超时;",
// "1.2;"): every site's text in the installed language.
QString shownResult(const QString& result) {
    const qsizetype sitesFrom = result.startsWith(u'[') ? result.indexOf(u']') + 1 : 0;
    QString shown = result.left(sitesFrom);
    qsizetype from = sitesFrom;
    while (from < result.size()) {
        qsizetype end = result.indexOf(u';', from);
        end = end < 0 ? result.size() : end + 1;
        shown += translated("VerifyEvaluation", QStringView(result).mid(from, end - from));
        from = end;
    }
    return shown;
}

// What the view shows of a row's text: the state, the reserved marker and the site results in
// the installed language; the rest as it is.
QString shownText(int column, const QString& text) {
    switch (column) {
    case ProxyListModel::ColStatus:
        return text.isEmpty() ? text : translated("StringTable", text);
    case ProxyListModel::ColDescription:
        if (AsciiStartsWithNoCase(text, kReservedMarker))
            return LoadResString(IDS_RESERVED_MARKER) + text.mid(kReservedMarker.size());
        return text;
    case ProxyListModel::ColResult:
        return shownResult(text);
    default:
        return text;
    }
}

struct Entry {
    std::array<QString, ProxyListModel::ColumnCount> texts;
    QString key;                           // MakeProxyKey of host, port and type
    std::optional<ProxyEndpoint> endpoint; // of host, port and type, with the login
    QString user;                          // the login, also for a type without an endpoint
    QString password;
    mutable QString sealedLogin; // the store's sealed form of the login (see SealedLogin)
    int score = -1;
    bool checked = false;
    // The entry's row when it was last numbered; removals, moves and sorts make it stale, and
    // rowOf() numbers the rows again when it finds it so.
    int row = 0;
    bool selected = false;
};

QString proxyText(const Entry& entry, bool withDescription) {
    QString text = entry.texts[ProxyListModel::ColHost] + u':' + entry.texts[ProxyListModel::ColPort];
    if (!entry.texts[ProxyListModel::ColType].isEmpty())
        text += u'@' + entry.texts[ProxyListModel::ColType];
    if (withDescription && !entry.texts[ProxyListModel::ColDescription].isEmpty())
        text += QStringLiteral(" ;") + entry.texts[ProxyListModel::ColDescription];
    return text;
}

// The order in which the insertion sort over the score column leaves the rows: a row with a
// negative score is never moved itself, rows of higher score are moved in front of it.
// Flag 1: the rows of score >= 0 by descending score, a later row in front of an earlier one of
// equal score, then the negative rows in their order.
// Flag 0: the rows of score >= 0 by ascending score, equal scores in their order; a negative row k
// ends after every row of score >= 0 that stood above it and after every later row whose score is
// below the highest score M that stood above it (the rows of lower score are inserted in front of
// that row), that is after the first (count of scores < M) + (rows above k of score M) of them.
std::vector<int> scoreOrder(const std::vector<int>& scores, bool descending) {
    std::vector<int> ranked;
    std::vector<int> negative;
    for (int row = 0; row < int(scores.size()); ++row)
        (scores[size_t(row)] < 0 ? negative : ranked).push_back(row);
    std::stable_sort(ranked.begin(), ranked.end(),
                     [&](int a, int b) { return scores[size_t(a)] < scores[size_t(b)]; });
    std::vector<int> order;
    order.reserve(scores.size());
    if (descending) {
        order.assign(ranked.rbegin(), ranked.rend());
        order.insert(order.end(), negative.begin(), negative.end());
        return order;
    }

    std::vector<int> rankedScores(ranked.size());
    for (size_t i = 0; i < ranked.size(); ++i)
        rankedScores[i] = scores[size_t(ranked[i])];
    int highest = -1;     // highest score >= 0 above the current row
    int highestAbove = 0; // rows above the current row that have that score
    size_t placed = 0;
    for (int row = 0; row < int(scores.size()); ++row) {
        const int score = scores[size_t(row)];
        if (score >= 0) {
            if (score > highest) {
                highest = score;
                highestAbove = 0;
            }
            if (score == highest)
                ++highestAbove;
            continue;
        }
        size_t before = 0;
        if (highest >= 0) {
            before = size_t(std::lower_bound(rankedScores.begin(), rankedScores.end(), highest) -
                            rankedScores.begin()) +
                     size_t(highestAbove);
        }
        for (; placed < before; ++placed)
            order.push_back(ranked[placed]);
        order.push_back(row);
    }
    for (; placed < ranked.size(); ++placed)
        order.push_back(ranked[placed]);
    return order;
}

// The insertion sort over a text column with CompareNatural: flag 1 is the stable ascending
// order; with flag 0 every row moves in front of the first row it is not below, which gives the
// exact reverse of the stable ascending order.
std::vector<int> textOrder(const std::vector<const QString*>& texts, bool ascending) {
    // All keys in one buffer: one allocation, and the comparisons stay in the cache.
    NaturalSortKey keys;
    std::vector<std::pair<size_t, size_t>> spans(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        spans[i].first = keys.size();
        AppendNaturalSortKey(*texts[i], keys);
        spans[i].second = keys.size();
    }
    std::vector<int> order(texts.size());
    std::iota(order.begin(), order.end(), 0);
    const qint64* base = keys.data();
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const auto& ka = spans[size_t(a)];
        const auto& kb = spans[size_t(b)];
        return std::lexicographical_compare(base + ka.first, base + ka.second, base + kb.first,
                                            base + kb.second);
    });
    if (!ascending)
        std::reverse(order.begin(), order.end());
    return order;
}

} // namespace

namespace {

// Ignores the selection model's signals for the guard's lifetime.
class SelectionSignalsIgnored {
public:
    explicit SelectionSignalsIgnored(bool& flag) : m_flag(flag), m_previous(flag) { m_flag = true; }
    ~SelectionSignalsIgnored() { m_flag = m_previous; }
    SelectionSignalsIgnored(const SelectionSignalsIgnored&) = delete;
    SelectionSignalsIgnored& operator=(const SelectionSignalsIgnored&) = delete;

private:
    bool& m_flag;
    bool m_previous;
};

} // namespace

struct ProxyListModel::Impl {
    std::vector<std::unique_ptr<Entry>> rows;
    // m_proxyKeySet: the key of every entry, each once, with the entry that has it.
    QHash<QString, Entry*> m_proxyKeySet;
    int m_favouriteCount = 0;
    std::array<int, ColumnCount> sortState{};
    const IVerifyCounters* counters = nullptr;
    const LocationLookup* location = nullptr;
    QString statusText = LoadResString(IDS_PROXY_LIST);
    QString proxyInUse; // the desktop's proxy, named by the status text while no run goes on
    QItemSelectionModel* selection = nullptr;
    // The entries' own flags are the selection; the selection model that the view shares follows
    // them. Qt's selection model spends time in proportion to the ranges it holds on every change,
    // so changes made through the model (new entries, SetSelected) are handed to it at once when
    // control returns to the event loop or when someone asks for it, and a view's changes come
    // back through its selectionChanged signal.
    bool selectionDirty = false;
    bool syncQueued = false;
    // Set while the model itself changes the selection model or the rows: the entries already
    // hold the outcome, and the selection model's own signals must not overwrite them.
    bool ignoreSelectionSignals = false;
    int selectionRanges = 0; // about how many ranges the selection model holds

    bool valid(int row) const { return row >= 0 && row < int(rows.size()); }

    int rowOf(Entry* entry) {
        if (!valid(entry->row) || rows[size_t(entry->row)].get() != entry) {
            for (size_t i = 0; i < rows.size(); ++i)
                rows[i]->row = int(i);
        }
        return entry->row;
    }
};

ProxyListModel::ProxyListModel(const LocationLookup* location, QObject* parent)
    : QAbstractTableModel(parent), d(new Impl) {
    d->location = location;
    d->selection = new QItemSelectionModel(this, this);
    connect(d->selection, &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected, const QItemSelection& deselected) {
                if (d->ignoreSelectionSignals)
                    return;
                takeSelection(deselected, false);
                takeSelection(selected, true);
                d->selectionRanges += int(selected.size());
            });
}

void ProxyListModel::takeSelection(const QItemSelection& ranges, bool selected) {
    // A row is selected when its first cell is.
    for (const QItemSelectionRange& range : ranges) {
        if (!range.isValid() || range.left() != 0 || range.parent().isValid())
            continue;
        for (int row = qMax(range.top(), 0); row <= range.bottom() && row < Count(); ++row)
            d->rows[size_t(row)]->selected = selected;
    }
}

void ProxyListModel::markSelectionChanged() {
    d->selectionDirty = true;
    if (d->syncQueued)
        return;
    d->syncQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            d->syncQueued = false;
            syncSelectionModel();
        },
        Qt::QueuedConnection);
}

void ProxyListModel::syncSelectionModel() const {
    if (!d->selectionDirty)
        return;
    d->selectionDirty = false;
    QItemSelection ranges;
    const int count = Count();
    for (int row = 0; row < count; ++row) {
        if (!d->rows[size_t(row)]->selected)
            continue;
        int last = row;
        while (last + 1 < count && d->rows[size_t(last) + 1]->selected)
            ++last;
        ranges.append(QItemSelectionRange(index(row, 0), index(last, ColumnCount - 1)));
        row = last;
    }
    // Emptied first, so that neither step compares the old ranges with the new ones.
    d->ignoreSelectionSignals = true;
    d->selection->clearSelection();
    if (!ranges.isEmpty())
        d->selection->select(ranges, QItemSelectionModel::Select);
    d->ignoreSelectionSignals = false;
    d->selectionRanges = int(ranges.size());
}

void ProxyListModel::releaseLargeSelection() {
    // Removing or moving rows makes the selection model walk all its ranges; with many of them it
    // is cheaper to empty it and hand it the selection again afterwards.
    if (d->selectionRanges <= 256)
        return;
    d->ignoreSelectionSignals = true;
    d->selection->clearSelection();
    d->ignoreSelectionSignals = false;
    d->selectionRanges = 0;
    markSelectionChanged();
}

ProxyListModel::~ProxyListModel() {
    delete d;
}

QString ProxyListModel::ReservedMarker() {
    return kReservedMarker;
}

QString ProxyListModel::ShownText(int column, const QString& text) {
    return shownText(column, text);
}

int ProxyListModel::ColumnWidth(int column) {
    return column >= 0 && column < ColumnCount ? kColumns[size_t(column)].width : 0;
}

int ProxyListModel::AddProxy(const QString& text, bool favourite) {
    ProxyLineParts parts;
    if (!ReadProxyLine(text, parts))
        return AddRejected;
    const QString& host = parts.host;
    const QString& port = parts.port;
    const QString& type = parts.type;
    QString description = parts.description;
    const int row = Count();
    if (description.isEmpty()) {
        QString region, area;
        if (d->location && d->location->Lookup(host, region, area))
            description = Trim(region) + u' ' + Trim(area);
    }
    const QString lineText = AsciiUpper(QString(host + u':' + port + u'@' + type));
    const QString key = MakeProxyKey(host, port, type);

    if (const auto found = d->m_proxyKeySet.constFind(key); found != d->m_proxyKeySet.cend()) {
        // Keys are unique, so the entry holding the key is the only one whose text can equal the
        // line text; a line without a type ends in "@" and never equals an entry's text.
        Entry* entry = found.value();
        if (AsciiEqualsNoCase(proxyText(*entry, false), lineText)) {
            entry->texts[ColDescription] = description;
            const int entryRow = d->rowOf(entry);
            Q_EMIT dataChanged(index(entryRow, ColDescription), index(entryRow, ColDescription));
        }
        if (!parts.user.isEmpty())
            SetLogin(d->rowOf(entry), parts.user, parts.password);
        return AddDuplicate;
    }

    auto entry = std::make_unique<Entry>();
    entry->texts[ColHost] = host;
    entry->texts[ColPort] = port;
    entry->texts[ColType] = type;
    entry->texts[ColStatus] = kNotVerified;
    entry->texts[ColDescription] = description;
    entry->key = key;
    entry->endpoint = ProxyEndpoint::FromLineParts(parts);
    entry->user = parts.user;
    entry->password = parts.password;
    entry->row = row;
    entry->selected = true;
    d->m_proxyKeySet.insert(key, entry.get());
    beginInsertRows({}, row, row);
    d->rows.push_back(std::move(entry));
    endInsertRows();

    markSelectionChanged();
    if (favourite)
        SetChecked(row, true);
    Q_EMIT proxyAdded();
    return AddAdded;
}

void ProxyListModel::RemoveProxy(int index) {
    RemoveProxies({index});
}

void ProxyListModel::RemoveProxies(QList<int> rows) {
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.removeIf([this](int row) { return !d->valid(row); });
    if (rows.isEmpty())
        return;
    releaseLargeSelection();
    // From the bottom up, so that the rows still to be removed keep their numbers.
    qsizetype end = rows.size();
    while (end > 0) {
        qsizetype begin = end - 1;
        while (begin > 0 && rows[begin - 1] == rows[begin] - 1)
            --begin;
        const int first = rows[begin], last = rows[end - 1];
        for (int row = first; row <= last; ++row) {
            Entry* entry = d->rows[size_t(row)].get();
            if (const auto found = d->m_proxyKeySet.find(entry->key);
                found != d->m_proxyKeySet.end() && *found == entry)
                d->m_proxyKeySet.erase(found);
            if (entry->checked)
                --d->m_favouriteCount;
        }
        SelectionSignalsIgnored ignored(d->ignoreSelectionSignals);
        beginRemoveRows({}, first, last);
        d->rows.erase(d->rows.begin() + first, d->rows.begin() + last + 1);
        endRemoveRows();
        end = begin;
    }
}

void ProxyListModel::RemoveSelectedProxies() {
    RemoveProxies(SelectedRows());
}

void ProxyListModel::ClearProxies() {
    SelectionSignalsIgnored ignored(d->ignoreSelectionSignals);
    beginResetModel();
    d->rows.clear();
    d->m_proxyKeySet.clear();
    d->m_favouriteCount = 0;
    d->selectionDirty = false;
    d->selectionRanges = 0;
    endResetModel();
}

QString ProxyListModel::GetProxyText(int index, bool withDescription) const {
    return d->valid(index) ? proxyText(*d->rows[size_t(index)], withDescription) : QString();
}

QString ProxyListModel::GetProxyDescription(int index) const {
    return d->valid(index) ? d->rows[size_t(index)]->texts[ColDescription] : QString();
}

std::optional<ProxyEndpoint> ProxyListModel::Endpoint(int index) const {
    return d->valid(index) ? d->rows[size_t(index)]->endpoint : std::nullopt;
}

bool ProxyListModel::HasLogin(int index) const {
    return d->valid(index) && !d->rows[size_t(index)]->user.isEmpty();
}

QString ProxyListModel::LoginText(int index) const {
    return d->valid(index) ? ProxyLoginText(d->rows[size_t(index)]->user, d->rows[size_t(index)]->password)
                           : QString();
}

void ProxyListModel::SetLogin(int index, const QString& user, const QString& password) {
    if (!d->valid(index))
        return;
    Entry& entry = *d->rows[size_t(index)];
    entry.user = user;
    entry.password = user.isEmpty() ? QString() : password;
    entry.sealedLogin.clear();
    if (entry.endpoint) {
        entry.endpoint->user = entry.user;
        entry.endpoint->password = entry.password;
    }
    Q_EMIT dataChanged(this->index(index, ColHost), this->index(index, ColHost));
}

QString ProxyListModel::SealedLogin(int index) const {
    return d->valid(index) ? d->rows[size_t(index)]->sealedLogin : QString();
}

void ProxyListModel::SetSealedLogin(int index, const QString& sealed) const {
    if (d->valid(index))
        d->rows[size_t(index)]->sealedLogin = sealed;
}

bool ProxyListModel::IsReserved(int index) const {
    return d->valid(index) &&
           AsciiStartsWithNoCase(d->rows[size_t(index)]->texts[ColDescription], kReservedMarker);
}

void ProxyListModel::SetReserved(int index, bool on) {
    if (!d->valid(index))
        return;
    const bool reserved = IsReserved(index);
    const QString& description = d->rows[size_t(index)]->texts[ColDescription];
    if (!reserved && on) {
        setDescription(index, kReservedMarker + description);
        SetChecked(index, true);
    } else if (reserved && !on) {
        setDescription(index, description.mid(kReservedMarker.size()));
    }
}

void ProxyListModel::setDescription(int row, const QString& description) {
    d->rows[size_t(row)]->texts[ColDescription] = description;
    Q_EMIT dataChanged(index(row, ColDescription), index(row, ColDescription));
}

void ProxyListModel::SetSelectedReserved() {
    for (int row : SelectedRows())
        SetReserved(row, true);
}

void ProxyListModel::SetSelectedFavourite() {
    // The marker goes first: with the box changed first the check-change rule would tick a
    // reserved entry again.
    for (int row : SelectedRows()) {
        SetReserved(row, false);
        SetChecked(row, true);
    }
    UpdateStatusText();
}

void ProxyListModel::SetSelectedNormal() {
    for (int row : SelectedRows()) {
        SetReserved(row, false);
        SetChecked(row, false);
    }
    UpdateStatusText();
}

void ProxyListModel::UpdateStatusText() {
    QString text = LoadResString(IDS_PROXY_LIST);
    if (!d->rows.empty()) {
        if (d->counters && d->counters->runningJobs() > 0) {
            text += formatCounts(
                tr("(已验证:%d, 可用:%d, 未验证:%d)"),
                {d->counters->verifiedCount(), d->counters->availableCount(), d->counters->remainingCount()});
        } else {
            QString counts = formatCounts(tr("(代理总数:%d, 常用代理:%d)"), {Count(), d->m_favouriteCount});
            if (!d->proxyInUse.isEmpty())
                counts.insert(counts.size() - 1, tr(", 使用中:%1").arg(d->proxyInUse));
            text += counts;
        }
    }
    d->statusText = text;
    Q_EMIT statusTextChanged(text);
}

void ProxyListModel::SetProxyInUse(const QString& proxy) {
    if (d->proxyInUse == proxy)
        return;
    d->proxyInUse = proxy;
    UpdateStatusText();
}

QString ProxyListModel::StatusText() const {
    return d->statusText;
}

void ProxyListModel::SortList(int column, int directionFlag) {
    if (column < 0 || column >= ColumnCount)
        return;
    releaseLargeSelection();
    std::vector<int> order;
    if (column == ColStatus) {
        std::vector<int> scores(d->rows.size());
        for (size_t i = 0; i < d->rows.size(); ++i)
            scores[i] = d->rows[i]->score;
        order = scoreOrder(scores, directionFlag != 0);
    } else {
        std::vector<const QString*> texts(d->rows.size());
        for (size_t i = 0; i < d->rows.size(); ++i)
            texts[i] = &d->rows[i]->texts[size_t(column)];
        order = textOrder(texts, directionFlag != 0);
    }
    applyOrder(order);
    d->sortState.fill(0);
    d->sortState[size_t(column)] = directionFlag != 0 ? 1 : 2;
    Q_EMIT listSorted(column, directionFlag);
}

void ProxyListModel::applyOrder(const std::vector<int>& order) {
    const bool unchanged = std::is_sorted(order.begin(), order.end());
    if (unchanged)
        return;
    SelectionSignalsIgnored ignored(d->ignoreSelectionSignals);
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<std::unique_ptr<Entry>> sorted(order.size());
    std::vector<int> newRow(order.size());
    for (size_t position = 0; position < order.size(); ++position) {
        sorted[position] = std::move(d->rows[size_t(order[position])]);
        newRow[size_t(order[position])] = int(position);
    }
    d->rows = std::move(sorted);
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& old : from)
        to.append(index(newRow[size_t(old.row())], old.column()));
    changePersistentIndexList(from, to);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ProxyListModel::MoveRow(int source, int target) {
    const int count = Count();
    if (source < 0 || source >= count || target < 0 || target > count)
        return;
    releaseLargeSelection();
    SelectionSignalsIgnored ignored(d->ignoreSelectionSignals);
    if (!beginMoveRows({}, source, source, {}, target))
        return; // already in place
    auto entry = std::move(d->rows[size_t(source)]);
    d->rows.erase(d->rows.begin() + source);
    d->rows.insert(d->rows.begin() + (source < target ? target - 1 : target), std::move(entry));
    endMoveRows();
}

int ProxyListModel::SortState(int column) const {
    return column >= 0 && column < ColumnCount ? d->sortState[size_t(column)] : 0;
}

void ProxyListModel::SortByHeaderClick(int column) {
    SortList(column, SortState(column) == 1 ? 0 : 1);
}

int ProxyListModel::Count() const {
    return int(d->rows.size());
}

QString ProxyListModel::Text(int row, int column) const {
    if (!d->valid(row) || column < 0 || column >= ColumnCount)
        return {};
    return d->rows[size_t(row)]->texts[size_t(column)];
}

void ProxyListModel::SetText(int row, int column, const QString& text) {
    if (!d->valid(row) || column < ColStatus || column >= ColumnCount)
        return;
    d->rows[size_t(row)]->texts[size_t(column)] = text;
    Q_EMIT dataChanged(index(row, column), index(row, column));
}

bool ProxyListModel::IsChecked(int row) const {
    return d->valid(row) && d->rows[size_t(row)]->checked;
}

void ProxyListModel::SetChecked(int row, bool checked) {
    if (!d->valid(row) || d->rows[size_t(row)]->checked == checked)
        return;
    Entry& entry = *d->rows[size_t(row)];
    entry.checked = checked;
    if (checked) {
        ++d->m_favouriteCount;
    } else if (IsReserved(row)) {
        // A reserved entry cannot lose its tick: it is ticked again at once, which counts as a
        // change of its own, and the unticking is then counted.
        entry.checked = true;
        ++d->m_favouriteCount;
        UpdateStatusText();
        --d->m_favouriteCount;
    } else {
        --d->m_favouriteCount;
    }
    Q_EMIT dataChanged(index(row, ColHost), index(row, ColHost), {Qt::CheckStateRole});
    UpdateStatusText();
}

int ProxyListModel::Score(int row) const {
    return d->valid(row) ? d->rows[size_t(row)]->score : -1;
}

void ProxyListModel::SetScore(int row, int score) {
    if (!d->valid(row))
        return;
    d->rows[size_t(row)]->score = score;
    Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1), {ScoreRole});
}

bool ProxyListModel::IsSelected(int row) const {
    return d->valid(row) && d->rows[size_t(row)]->selected;
}

void ProxyListModel::SetSelected(int row, bool selected) {
    if (!d->valid(row) || d->rows[size_t(row)]->selected == selected)
        return;
    d->rows[size_t(row)]->selected = selected;
    markSelectionChanged();
}

QList<int> ProxyListModel::SelectedRows() const {
    QList<int> rows;
    for (int row = 0; row < Count(); ++row) {
        if (d->rows[size_t(row)]->selected)
            rows.append(row);
    }
    return rows;
}

QItemSelectionModel* ProxyListModel::selectionModel() const {
    syncSelectionModel();
    return d->selection;
}

int ProxyListModel::FavouriteCount() const {
    return d->m_favouriteCount;
}

bool ProxyListModel::ContainsKey(const QString& proxyKey) const {
    return d->m_proxyKeySet.contains(proxyKey);
}

void ProxyListModel::SetVerifyCounters(const IVerifyCounters* counters) {
    d->counters = counters;
}

int ProxyListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Count();
}

int ProxyListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ProxyListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !d->valid(index.row()) || index.column() >= ColumnCount)
        return {};
    const Entry& entry = *d->rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == ColHost && !entry.user.isEmpty())
            return entry.texts[ColHost] + kMaskedLogin;
        return shownText(index.column(), entry.texts[size_t(index.column())]);
    case Qt::ToolTipRole:
        if (index.column() == ColHost && !entry.user.isEmpty())
            return tr(kLoginToolTip);
        return {};
    case Qt::CheckStateRole:
        if (index.column() == ColHost)
            return entry.checked ? Qt::Checked : Qt::Unchecked;
        return {};
    case ScoreRole:
        return entry.score;
    default:
        return {};
    }
}

bool ProxyListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || !d->valid(index.row()))
        return false;
    if (role == Qt::CheckStateRole && index.column() == ColHost) {
        SetChecked(index.row(), value.toInt() == Qt::Checked);
        return true;
    }
    if (role == ScoreRole) {
        SetScore(index.row(), value.toInt());
        return true;
    }
    return false;
}

Qt::ItemFlags ProxyListModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    if (index.column() == ColHost)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant ProxyListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && section >= 0 && section < ColumnCount) {
        if (role == Qt::DisplayRole)
            return tr(kColumns[size_t(section)].header);
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        return {};
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}
