#include "ui/CVerifySettingsDlg.h"

#include "res/resource.h"
#include "ui/CHoverButton.h"
#include "ui/CVerifySiteDlg.h"
#include "ui/DataExchange.h"
#include "util/DialogValues.h"
#include "util/MessageBox.h"
#include "verify/SiteUrl.h"
#include "verify/VerifyConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QShowEvent>
#include <QTreeWidget>

namespace {

using Kind = DialogTemplate::Kind;

constexpr int kColumnEnabled = 0;
constexpr int kColumnUrl = 1;
constexpr int kColumnVerifyString = 2;
constexpr int kColumnWidths[] = {40, 173, 80};
constexpr int kFullUrlRole = Qt::UserRole;

// The tick boxes and the setting each one shows.
struct TickField {
    int id;
    int VerifySettings::* field;
};
constexpr TickField kTickFields[] = {
    {IDC_VS_VERIFY_NEW, &VerifySettings::verifyNew},
    {IDC_VS_REVERIFY, &VerifySettings::reverify},
    {IDC_VS_USE_BEST, &VerifySettings::useBest},
    {IDC_VS_DELETE_FAILED, &VerifySettings::deleteFailed},
    {IDC_VS_RESET_FAVOURITES, &VerifySettings::resetFavourites},
    {IDC_VS_BEST_ONLY, &VerifySettings::bestOnly},
    {IDC_VS_TIME_RULE, &VerifySettings::timeRule},
    {IDC_VS_TYPES_RULE, &VerifySettings::typesRule},
    {IDC_VS_TYPE_HTTP, &VerifySettings::httpType},
    {IDC_VS_TYPE_SOCKS, &VerifySettings::socksType},
    {IDC_VS_TYPE_FTP, &VerifySettings::ftpType},
};

// The integer edits with their ranges, in the order they are checked.
struct IntegerField {
    int id;
    int VerifySettings::* field;
    int minimum;
    int maximum;
};
constexpr IntegerField kIntegerFields[] = {
    {IDC_VS_THREADS, &VerifySettings::threads, 1, 200},
    {IDC_VS_REVERIFY_INTERVAL, &VerifySettings::reverifyInterval, 0, 300},
    {IDC_VS_BEST_COUNT, &VerifySettings::bestCount, 0, 50},
};
constexpr double kTimeLimitMinimum = 0.0;
constexpr double kTimeLimitMaximum = 50.0;

// The controls of the favourite reset rules, usable only while the reset is on.
constexpr int kResetRuleControls[] = {
    IDC_VS_BEST_ONLY,     IDC_VS_BEST_COUNT, IDC_VS_BEST_COUNT_LABEL, IDC_VS_TIME_RULE,  IDC_VS_TIME_LIMIT,
    IDC_VS_SECONDS_LABEL, IDC_VS_TYPES_RULE, IDC_VS_TYPE_HTTP,        IDC_VS_TYPE_SOCKS, IDC_VS_TYPE_FTP};

} // namespace

const QList<DialogTemplate::Item>& CVerifySettingsDlg::Template() {
    static const QList<DialogTemplate::Item> controls = {
        {IDC_VS_SITE_LIST, Kind::ListView, nullptr, {10, 15, 210, 180}},
        {IDC_VS_ADD_SITE,
         Kind::Button,
         QT_TRANSLATE_NOOP("CVerifySettingsDlg", "新增代理验证测试站点"),
         {10, 200, 100, 18}},
        {IDC_VS_EDIT_SITE,
         Kind::Button,
         QT_TRANSLATE_NOOP("CVerifySettingsDlg", "编辑所选测试站点站点"),
         {120, 200, 100, 18}},
        {IDC_VS_MOVE_TOP, Kind::Button, "▲", {225, 15, 13, 20}},
        {IDC_VS_MOVE_UP, Kind::Button, "∧", {225, 40, 13, 20}},
        {IDC_VS_MOVE_DOWN, Kind::Button, "∨", {225, 75, 13, 20}},
        {IDC_VS_MOVE_BOTTOM, Kind::Button, "▼", {225, 100, 13, 20}},
        {IDC_VS_DELETE_SITE, Kind::Button, "×", {225, 175, 13, 20}},
        {IDC_STATIC,
         Kind::GroupBox,
         QT_TRANSLATE_NOOP("CVerifySettingsDlg", "用于代理验证的测试站点列表"),
         {5, 5, 240, 220}},
        {IDC_STATIC, Kind::GroupBox, QT_TRANSLATE_NOOP("CVerifySettingsDlg", "验证方式"), {250, 5, 185, 60}},
        {IDC_STATIC, Kind::Static, QT_TRANSLATE_NOOP("CVerifySettingsDlg", "同时使用"), {255, 20, 33, 8}},
        {IDC_VS_THREADS, Kind::Edit, nullptr, {290, 17, 20, 12}},
        {IDC_STATIC,
         Kind::Static,
         QT_TRANSLATE_NOOP("CVerifySettingsDlg", "个连接进行验证"),
         {315, 20, 57, 8}},
        {IDC_VS_VERIFY_NEW,
         Kind::CheckBox,
         QT_TRANSLATE_NOOP("CVerifySettingsDlg", "自动验证新加入和下载的代理服务器"),
         {255, 35, 144, 10}},
        {IDC_VS_REVERIFY, Kind::CheckBox, QT_TRANSLATE_NOOP("CVerifySettingsDlg", "每隔"), {255, 50, 32, 10}},
        {IDC_VS_REVERIFY_INTERVAL, Kind::Edit, nullptr, {290, 48, 20, 12}},
        {IDC_STATIC, Kind::Static, QT_TRANSLATE_NOOP("CVerifySettingsDlg", "分钟自动验证"), {315, 50, 49, 8}},
        {IDC_VS_FAVOURITES_ONLY, Kind::DropDownList, nullptr, {365, 48, 60, 183}},
        {IDC_STATIC,
         Kind::GroupBox,
         QT_TRANSLATE_NOOP("CVerifySettingsDlg", "验证结果处理"),
         {250, 70, 185, 130}},
        {IDC_VS_USE_BEST,
         Kind::CheckBox,
         QT_TRANSLATE_NOOP("CVerifySettingsDlg", "自动启用验证速度最快的可用代理"),
         {255, 85, 136, 10}},
        {IDC_VS_DELETE_FAILED,
         Kind::CheckBox,
         QT_TRANSLATE_NOOP("CVerifySettingsDlg", "自动删除代理列表中不可用的代理"),
         {255, 100, 136, 10}},
        {IDC_VS_RESET_FAVOURITES,
         Kind::CheckBox,
         QT_TRANSLATE_NOOP("CVerifySettingsDlg", "重新设定同时满足以下条件的代理为常用代理"),
         {255, 115, 176, 10}},
        {IDC_VS_BEST_ONLY,
         Kind::CheckBox,
         QT_TRANSLATE_NOOP("CVerifySettingsDlg", "连接速度最快的"),
         {265, 131, 72, 10}},
        {IDC_VS_BEST_COUNT, Kind::Edit, nullptr, {340, 129, 25, 12}},
        {IDC_VS_BEST_COUNT_LABEL,
         Kind::Static,
         QT_TRANSLATE_NOOP("CVerifySettingsDlg", "个可用代理"),
         {370, 131, 41, 8}},
        {IDC_VS_TIME_RULE,
         Kind::CheckBox,
         QT_TRANSLATE_NOOP("CVerifySettingsDlg", "连接每个测试站点的时间都少于"),
         {265, 147, 128, 10}},
        {IDC_VS_TIME_LIMIT, Kind::Edit, nullptr, {393, 145, 25, 12}},
        {IDC_VS_SECONDS_LABEL, Kind::Static, QT_TRANSLATE_NOOP("CVerifySettingsDlg", "秒"), {420, 147, 9, 8}},
        {IDC_VS_TYPES_RULE,
         Kind::CheckBox,
         QT_TRANSLATE_NOOP("CVerifySettingsDlg", "只设定属于以下类型的服务器为常用代理"),
         {265, 165, 160, 10}},
        {IDC_VS_TYPE_HTTP,
         Kind::CheckBox,
         QT_TRANSLATE_NOOP("CVerifySettingsDlg", "HTTP代理"),
         {275, 181, 48, 10}},
        {IDC_VS_TYPE_SOCKS,
         Kind::CheckBox,
         QT_TRANSLATE_NOOP("CVerifySettingsDlg", "SOCKS代理"),
         {325, 181, 52, 10}},
        {IDC_VS_TYPE_FTP,
         Kind::CheckBox,
         QT_TRANSLATE_NOOP("CVerifySettingsDlg", "FTP代理"),
         {380, 181, 44, 10}},
        {IDC_BUTTON_OK,
         Kind::DefaultButton,
         QT_TRANSLATE_NOOP("CVerifySettingsDlg", "确定"),
         {250, 205, 90, 18}},
        {IDC_BUTTON_CANCEL,
         Kind::Button,
         QT_TRANSLATE_NOOP("CVerifySettingsDlg", "取消"),
         {350, 205, 85, 18}},
    };
    return controls;
}

QSize CVerifySettingsDlg::TemplateSize() {
    return {442, 233};
}

CVerifySettingsDlg::CVerifySettingsDlg(VerifyConfig& config, QWidget* parent)
    : CTemplateDialog(parent), m_config(config) {}

bool CVerifySettingsDlg::Create() {
    if (!BuildOnce(staticMetaObject.className(), tr("验证参数设置"), TemplateSize(), Template()))
        return true;
    setModal(false);
    ControlAs<QComboBox>(IDC_VS_FAVOURITES_ONLY)->addItems({tr("全部代理"), tr("常用代理")});
    createSiteColumns();

    const auto onClick = [this](int id, void (CVerifySettingsDlg::*handler)()) {
        connect(ControlAs<QAbstractButton>(id), &QAbstractButton::clicked, this, handler);
    };
    onClick(IDC_VS_ADD_SITE, &CVerifySettingsDlg::OnAddSite);
    onClick(IDC_VS_EDIT_SITE, &CVerifySettingsDlg::OnEditSite);
    onClick(IDC_VS_MOVE_TOP, &CVerifySettingsDlg::OnMoveTop);
    onClick(IDC_VS_MOVE_UP, &CVerifySettingsDlg::OnMoveUp);
    onClick(IDC_VS_MOVE_DOWN, &CVerifySettingsDlg::OnMoveDown);
    onClick(IDC_VS_MOVE_BOTTOM, &CVerifySettingsDlg::OnMoveBottom);
    onClick(IDC_VS_DELETE_SITE, &CVerifySettingsDlg::OnDeleteSite);
    onClick(IDC_VS_RESET_FAVOURITES, &CVerifySettingsDlg::OnResetFavouritesClicked);

    showSettings(); // the program's state has loaded them; every show and hide loads again
    return true;
}

QTreeWidget* CVerifySettingsDlg::SiteList() const {
    return ControlAs<QTreeWidget>(IDC_VS_SITE_LIST);
}

void CVerifySettingsDlg::createSiteColumns() {
    QTreeWidget* list = SiteList();
    list->setColumnCount(3);
    list->setHeaderLabels({tr("启用"), tr("验证服务器URL"), tr("验证字符串")});
    for (int column = 0; column < 3; ++column)
        list->setColumnWidth(column, kColumnWidths[column]);
    connect(list, &QTreeWidget::itemChanged, this, &CVerifySettingsDlg::onSiteItemChanged);
    connect(list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (item)
            OnEditSite();
    });
}

int CVerifySettingsDlg::SelectedRow() const {
    QTreeWidget* list = SiteList();
    int first = -1;
    for (QTreeWidgetItem* item : list->selectedItems()) {
        const int row = list->indexOfTopLevelItem(item);
        if (first < 0 || row < first)
            first = row;
    }
    return first;
}

void CVerifySettingsDlg::LoadVerifySettings() {
    m_config.LoadVerifySettings();
    showSettings();
}

void CVerifySettingsDlg::showSettings() {
    enableResetRules(m_config.settings().resetFavourites != 0);
    fillSiteList(-1);
    showFields();
}

void CVerifySettingsDlg::fillSiteList(int selectRow) {
    QTreeWidget* list = SiteList();
    m_filling = true;
    list->clear();
    for (const DestinationSite& site : m_config.sites()) {
        auto* item = new QTreeWidgetItem(list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(kColumnEnabled, site.enabled ? Qt::Checked : Qt::Unchecked);
        item->setText(kColumnUrl, MaskedSiteUrl(site.url));
        item->setData(kColumnUrl, kFullUrlRole, site.url);
        item->setText(kColumnVerifyString, site.verifyString);
    }
    if (selectRow >= 0 && selectRow < list->topLevelItemCount()) {
        QTreeWidgetItem* item = list->topLevelItem(selectRow);
        list->setCurrentItem(item);
        item->setSelected(true);
        list->scrollToItem(item);
    }
    m_filling = false;
}

void CVerifySettingsDlg::onSiteItemChanged(QTreeWidgetItem* item, int column) {
    if (m_filling || column != kColumnEnabled)
        return;
    const int row = SiteList()->indexOfTopLevelItem(item);
    const bool ticked = item->checkState(kColumnEnabled) == Qt::Checked;
    if (row >= 0 && row < m_config.sites().size() && m_config.sites().at(row).enabled != ticked)
        m_config.SetSiteEnabled(row, ticked);
}

void CVerifySettingsDlg::showFields() {
    const VerifySettings& settings = m_config.settings();
    for (const TickField& tick : kTickFields)
        ControlAs<QCheckBox>(tick.id)->setChecked(settings.*tick.field != 0);
    for (const IntegerField& field : kIntegerFields)
        ControlAs<QLineEdit>(field.id)->setText(QString::number(settings.*field.field));
    ControlAs<QLineEdit>(IDC_VS_TIME_LIMIT)->setText(FormatDialogNumber(settings.timeLimit));
    ControlAs<QComboBox>(IDC_VS_FAVOURITES_ONLY)->setCurrentIndex(settings.favouritesOnly != 0 ? 1 : 0);
}

void CVerifySettingsDlg::enableResetRules(bool enabled) {
    for (int id : kResetRuleControls)
        Control(id)->setEnabled(enabled);
}

void CVerifySettingsDlg::OnResetFavouritesClicked() {
    const bool on = ControlAs<QCheckBox>(IDC_VS_RESET_FAVOURITES)->isChecked();
    m_config.settings().resetFavourites = on ? 1 : 0;
    enableResetRules(on);
}

void CVerifySettingsDlg::OnAddSite() {
    CVerifySiteDlg site(this);
    if (site.DoModal() != QDialog::Accepted)
        return;
    if (m_config.AppendSite(BuildSiteUrl(site.m_scheme, site.m_userName, site.m_password, site.m_rest),
                            site.m_verifyString, true))
        fillSiteList(int(m_config.sites().size()) - 1);
}

void CVerifySettingsDlg::OnEditSite() {
    const int row = SelectedRow();
    if (row < 0) {
        ShowMessageBox(tr("请先选择一个要编辑的验证站点"), tr("无法完成操作"), MB_OK);
        return;
    }
    DestinationSite site = m_config.sites().at(row);
    const SiteUrlFields fields = SplitSiteUrl(site.url);
    CVerifySiteDlg dialog(this);
    dialog.m_url = fields.url;
    dialog.m_userName = fields.userName;
    dialog.m_password = fields.password;
    dialog.m_verifyString = site.verifyString;
    if (dialog.DoModal() != QDialog::Accepted)
        return;
    const QString url = BuildSiteUrl(dialog.m_scheme, dialog.m_userName, dialog.m_password, dialog.m_rest);
    if (url.isEmpty())
        return; // an address without a server leaves the row as it was
    site.url = url;
    site.verifyString = dialog.m_verifyString; // as typed: an edit keeps spaces that an add trims
    m_config.SetSite(row, site);
    fillSiteList(row);
}

void CVerifySettingsDlg::moveSelectedSite(int to) {
    const int row = SelectedRow();
    const int last = int(m_config.sites().size()) - 1;
    if (row < 0 || to < 0 || to > last || to == row)
        return;
    m_config.MoveSite(row, to);
    fillSiteList(to);
    SiteList()->setFocus(Qt::OtherFocusReason);
}

void CVerifySettingsDlg::OnMoveTop() {
    moveSelectedSite(0);
}

void CVerifySettingsDlg::OnMoveUp() {
    moveSelectedSite(SelectedRow() - 1);
}

void CVerifySettingsDlg::OnMoveDown() {
    const int row = SelectedRow();
    moveSelectedSite(row < 0 ? -1 : row + 1);
}

void CVerifySettingsDlg::OnMoveBottom() {
    moveSelectedSite(int(m_config.sites().size()) - 1);
}

void CVerifySettingsDlg::OnDeleteSite() {
    const int row = SelectedRow();
    if (row < 0)
        return;
    if (ShowMessageBox(tr("您确定要删除这个验证站点？"), tr("请确认"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    m_config.RemoveSite(row);
    fillSiteList(qMin(row, int(m_config.sites().size()) - 1));
}

void CVerifySettingsDlg::OnOK() {
    VerifySettings settings = m_config.settings();
    for (const IntegerField& field : kIntegerFields) {
        const std::optional<int> value =
            ExchangeIntegerField(ControlAs<QLineEdit>(field.id), field.minimum, field.maximum);
        if (!value)
            return;
        settings.*field.field = *value;
    }
    const std::optional<double> timeLimit =
        ExchangeNumberField(ControlAs<QLineEdit>(IDC_VS_TIME_LIMIT), kTimeLimitMinimum, kTimeLimitMaximum);
    if (!timeLimit)
        return;
    settings.timeLimit = *timeLimit;
    for (const TickField& tick : kTickFields)
        settings.*tick.field = ControlAs<QCheckBox>(tick.id)->isChecked() ? 1 : 0;
    settings.favouritesOnly = ControlAs<QComboBox>(IDC_VS_FAVOURITES_ONLY)->currentIndex() == 1 ? 1 : 0;
    m_config.settings() = settings;
    m_config.SaveVerifySettings();
    hide();
}

void CVerifySettingsDlg::OnCancel() {
    LoadVerifySettings();
    hide();
}

void CVerifySettingsDlg::showEvent(QShowEvent* event) {
    CTemplateDialog::showEvent(event);
    if (!event->spontaneous())
        LoadVerifySettings();
}

void CVerifySettingsDlg::hideEvent(QHideEvent* event) {
    CTemplateDialog::hideEvent(event);
    if (!event->spontaneous())
        LoadVerifySettings();
}
