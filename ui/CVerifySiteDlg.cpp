#include "ui/CVerifySiteDlg.h"

#include "res/resource.h"
#include "ui/DataExchange.h"
#include "ui/ModalDialog.h"
#include "util/MessageBox.h"
#include "verify/SiteUrl.h"

#include <QLineEdit>

namespace {

using Kind = DialogTemplate::Kind;

} // namespace

const QList<DialogTemplate::Item>& CVerifySiteDlg::Template() {
    static const QList<DialogTemplate::Item> controls = {
        {IDC_STATIC,
         Kind::GroupBox,
         QT_TRANSLATE_NOOP("CVerifySiteDlg", "验证站点的URL(例如:http://www.baidu.com/)"),
         {5, 5, 240, 35}},
        {IDC_SITE_URL, Kind::FramedEdit, nullptr, {15, 19, 220, 14}},
        {IDC_STATIC,
         Kind::GroupBox,
         QT_TRANSLATE_NOOP("CVerifySiteDlg", "验证站点的用户信息(如果是匿名访问则不需要填写)"),
         {5, 45, 240, 30}},
        {IDC_STATIC, Kind::Static, QT_TRANSLATE_NOOP("CVerifySiteDlg", "用户名称:"), {15, 61, 37, 8}},
        {IDC_SITE_USER, Kind::FramedEdit, nullptr, {55, 57, 65, 12}},
        {IDC_STATIC, Kind::Static, QT_TRANSLATE_NOOP("CVerifySiteDlg", "用户密码:"), {130, 61, 37, 8}},
        {IDC_SITE_PASSWORD, Kind::PasswordEdit, nullptr, {170, 57, 65, 12}},
        {IDC_STATIC,
         Kind::GroupBox,
         QT_TRANSLATE_NOOP("CVerifySiteDlg", "验证字符串(返回结果中包含此字符串则证明验证成功)"),
         {5, 80, 240, 35}},
        {IDC_SITE_VERIFY_STRING, Kind::FramedEdit, nullptr, {15, 94, 220, 14}},
        {IDC_BUTTON_OK,
         Kind::DefaultButton,
         QT_TRANSLATE_NOOP("CVerifySiteDlg", "添加到验证服务器列表"),
         {75, 120, 105, 18}},
        {IDC_BUTTON_CANCEL, Kind::Button, QT_TRANSLATE_NOOP("CVerifySiteDlg", "取消"), {210, 120, 35, 18}},
    };
    return controls;
}

QSize CVerifySiteDlg::TemplateSize() {
    return {252, 145};
}

CVerifySiteDlg::CVerifySiteDlg(QWidget* parent) : CTemplateDialog(parent) {
    BuildOnce(staticMetaObject.className(), tr("验证站点信息"), TemplateSize(), Template());
}

int CVerifySiteDlg::DoModal() {
    ControlAs<QLineEdit>(IDC_SITE_URL)->setText(m_url);
    ControlAs<QLineEdit>(IDC_SITE_USER)->setText(m_userName);
    ControlAs<QLineEdit>(IDC_SITE_PASSWORD)->setText(m_password);
    ControlAs<QLineEdit>(IDC_SITE_VERIFY_STRING)->setText(m_verifyString);
    ControlAs<QLineEdit>(IDC_SITE_URL)->setFocus(Qt::OtherFocusReason);
    return RunModalDialog(*this);
}

void CVerifySiteDlg::OnOK() {
    m_url = ControlAs<QLineEdit>(IDC_SITE_URL)->text();
    m_userName = ControlAs<QLineEdit>(IDC_SITE_USER)->text();
    m_password = ControlAs<QLineEdit>(IDC_SITE_PASSWORD)->text();
    m_verifyString = ControlAs<QLineEdit>(IDC_SITE_VERIFY_STRING)->text();
    const SiteInput input = CheckSiteInput(m_url, m_verifyString);
    m_url = input.url;
    switch (input.verdict) {
    case SiteInput::UnknownProtocol:
        RefuseField(ControlAs<QLineEdit>(IDC_SITE_URL),
                    tr("协议未知，请确定URL是以“http://”、“https://”或者“ftp://”起始的"), tr("未知的协议头"),
                    MB_OK);
        return;
    case SiteInput::VerifyStringInUrl:
        RefuseField(ControlAs<QLineEdit>(IDC_SITE_VERIFY_STRING),
                    tr("验证字符串中不能使用URL中出现的内容，否则验证将不可靠"), tr("请重新修改验证字符串"),
                    MB_OK);
        return;
    case SiteInput::Accepted:
        break;
    }
    m_scheme = input.scheme;
    m_rest = input.rest;
    done(QDialog::Accepted);
}
